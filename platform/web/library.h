#pragma once
// What the wasm calls in the page's JavaScript: the functions of
// platform/web/library.js (linked with --js-library), where each is
// written and where the contract with page.js stands.
#include "layer.h"

extern "C" {
// The page and its device services.
void th_page_open(const char* url);
void th_page_goodbye();
void th_page_cursor(int on);
void th_page_first_frame();
int th_page_manual();
void th_page_card(const char* text);
void th_page_failed(const char* why);
int th_page_address_size();
// The kept text (local storage): its size in bytes, -1 when none is kept.
int th_keep_size();
void th_keep_copy(char* out, int size);
int th_keep_write(const char* text);
void th_keep_forget();
void th_page_address_copy(char* out, int size);
double th_page_ratio();
// Web Audio.
void th_audio_unlock();
void th_audio_clip(int id, int frames, int rate);
void th_audio_clip_fill(int id, const short* samples, int frames);
void th_audio_play(int voice, int id, float volume, int loop);
void th_audio_volume(int voice, float volume);
void th_audio_stop(int voice);
void th_audio_pause(int paused);
void th_audio_output(float level, int mono);
// The browser's speech synthesis.
int th_speech_has(const char* language);
void th_speech_say(const char* text, const char* language);
void th_speech_cancel();
// The atlas pages the browser decodes.
int th_art_upload(const char* path, int w, int h);
void th_art_want(const char* path);
}
