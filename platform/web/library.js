// The JavaScript the game's wasm calls, in one place (linked with
// --js-library; platform/web/library.h declares the same functions for C++).
//
// The contract with page.js, which loads the game. page.js sets, before the
// game starts:
//   Module.canvas        the canvas the game draws in.
//   Module.address       the page address's parameters, [[name, value], ...],
//                        read once by page.js; the game hands each to the
//                        command line's option table (app/main.cpp).
//   Module.manualClock   true: the clock moves only by tinyhands.advance (set by
//                        the tests' hooks, tests/web/hooks.js, never by page.js;
//                        read only by the tests' build, tests/web/hooks.cpp).
//   Module.artPage(path) an atlas page: {bitmap} once the browser has decoded
//                        it ({} when it could not), else null (and asks for it).
//   Module.onFirstFrame(), Module.onGoodbye()
//                        told when the first frame is on the canvas, and when
//                        the game has ended and drawn its goodbye.
//   Module.onFailed(why) told when the game cannot start, with the line the
//                        command line would print (page.js shows it).
// Shared by both sides:
//   Module.thAudio       Web Audio's state: {ctx, clips, buffers, voices, made,
//                        paused, out (the mix's output: fold, limiter, gain)}. page.js makes `ctx` just after the first
//                        frame (or a gesture here does), suspended until the
//                        first gesture resumes it; `made` counts whole clips
//                        (tests read it and `voices`).
// Nothing here reads the address itself or stores anything.
mergeInto(LibraryManager.library, {
  // Module.thAudio, made by whichever call comes first.
  $thAudioState: function() {
    return Module.thAudio || (Module.thAudio = {ctx: null, clips: {}, buffers: {}, voices: {}, made: 0});
  },
  // Opens a web or store address in a new tab with no handle back on the game.
  th_page_open: function(url) {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
  },
  // The game has ended and drawn its goodbye.
  th_page_goodbye: function() {
    if (Module.onGoodbye) Module.onGoodbye();
  },
  // Shows (1) or hides (0) the pointer over the canvas.
  th_page_cursor: function(on) {
    if (Module.canvas) Module.canvas.style.cursor = on ? "" : "none";
  },
  // The first frame is on the canvas.
  th_page_first_frame: function() {
    if (Module.onFirstFrame) Module.onFirstFrame();
  },
  // 1 when the clock moves only by tinyhands.advance (the tests' build asks).
  th_page_manual: function() {
    return Module.manualClock ? 1 : 0;
  },
  // A card in place of the loading line, when the game cannot start.
  th_page_card: function(text) {
    var note = document.getElementById("loading");
    if (note) note.textContent = UTF8ToString(text);
  },
  // The game cannot start: why, in the command line's words.
  th_page_failed: function(why) {
    if (Module.onFailed) Module.onFailed(UTF8ToString(why));
  },
  // The device pixel ratio (the canvas has the device's pixels).
  th_page_ratio: function() {
    return window.devicePixelRatio || 1;
  },
  // From inside a gesture: the audio context may run now.
  th_audio_unlock__deps: ['$thAudioState'],
  th_audio_unlock: function() {
    var a = thAudioState();
    if (!a.ctx) {
        var C = window.AudioContext || window.webkitAudioContext;
        if (!C) return;
        a.ctx = new C();
    }
    if (a.ctx.state != "running" && !a.paused) a.ctx.resume().catch(function() {});
  },
  // Room for clip `id`: `frames` stereo frames at `rate`.
  th_audio_clip__deps: ['$thAudioState'],
  th_audio_clip: function(id, frames, rate) {
    var a = thAudioState();
    a.clips[id] = {l: new Float32Array(frames), r: new Float32Array(frames), rate: rate, filled: 0};
  },
  // The next `frames` frames of clip `id`, interleaved 16-bit.
  th_audio_clip_fill: function(id, samples, frames) {
    var c = Module.thAudio.clips[id];
    var s = HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2);
    for (var i = 0, at = c.filled; i < frames; ++i, ++at) {
        c.l[at] = s[2 * i] / 32768;
        c.r[at] = s[2 * i + 1] / 32768;
    }
    c.filled += frames;
    if (c.filled == c.l.length) Module.thAudio.made++;
  },
  // The whole mix's level and mono. Every voice goes through one output: a
  // node that folds to mono when asked, a limiter under the ceiling, and the
  // level (which also takes back the limiter's own make-up gain, so that what
  // is not limited sounds as on the desktop). Made with the context's first
  // voice, the context coming later than this call.
  th_audio_output__deps: ['$thAudioState'],
  th_audio_output: function(level, mono) {
    var a = thAudioState();
    a.level = level;
    a.mono = !!mono;
    a.makeOut = a.makeOut || function() {
        var fold = a.ctx.createGain(), lim = a.ctx.createDynamicsCompressor(), out = a.ctx.createGain();
        fold.channelCountMode = "explicit";
        fold.channelInterpretation = "speakers";
        // -3 dB, hard knee, 20:1, 1 ms: a sum of loud clips is held near the
        // threshold; its make-up gain is 0.6 of what it takes at full scale.
        lim.threshold.value = -3;
        lim.knee.value = 0;
        lim.ratio.value = 20;
        lim.attack.value = 0.001;
        lim.release.value = 0.08;
        fold.connect(lim);
        lim.connect(out);
        out.connect(a.ctx.destination);
        a.out = {fold: fold, limiter: lim, gain: out, makeup: Math.pow(10, -0.6 * (3 - 3 / 20) / 20)};
        a.setOut();
    };
    a.setOut = function() {
        a.out.fold.channelCount = a.mono ? 1 : 2;
        a.out.gain.gain.value = a.level * a.out.makeup;
    };
    if (a.out) a.setOut();
  },
  // A voice speaks `want` (a lower-case language code) when its own tag starts
  // with it: "en" fits "en-GB" and "en_US".
  $thVoiceSpeaks: function(voice, want) {
    return (voice.lang || "").toLowerCase().replace("_", "-").split("-")[0] == want;
  },
  // 1 when one of the device's voices speaks `language` ("en" fits "en-GB").
  // The browser lists its voices late: the list is read again when it says so.
  th_speech_has__deps: ['$thVoiceSpeaks'],
  th_speech_has: function(language) {
    var s = window.speechSynthesis;
    if (!s || !window.SpeechSynthesisUtterance) return 0;
    if (!Module.thVoices) {
      Module.thVoices = s.getVoices();
      s.addEventListener("voiceschanged", function() { Module.thVoices = s.getVoices(); });
    }
    var want = UTF8ToString(language).toLowerCase();
    for (var i = 0; i < Module.thVoices.length; ++i)
      if (thVoiceSpeaks(Module.thVoices[i], want)) return 1;
    return 0;
  },
  // Says `text` in `language` with the first voice that fits, stopping what is being said.
  th_speech_say__deps: ['$thVoiceSpeaks'],
  th_speech_say: function(text, language) {
    var s = window.speechSynthesis, want = UTF8ToString(language).toLowerCase();
    if (!s || !window.SpeechSynthesisUtterance) return;
    var u = new SpeechSynthesisUtterance(UTF8ToString(text));
    u.lang = want;
    var voices = Module.thVoices || s.getVoices();
    for (var i = 0; i < voices.length; ++i)
      if (thVoiceSpeaks(voices[i], want)) {
        u.voice = voices[i];
        break;
      }
    u.rate = 0.9;  // a little slower, for a child
    s.cancel();
    s.speak(u);
  },
  th_speech_cancel: function() {
    if (window.speechSynthesis) window.speechSynthesis.cancel();
  },
  // Plays clip `id` as voice `voice` (a clip becomes an audio buffer at its first play).
  th_audio_play: function(voice, id, volume, loop) {
    var a = Module.thAudio;
    if (!a || !a.ctx) return;
    if (!a.out && a.makeOut) a.makeOut();
    var b = a.buffers[id], c = a.clips[id];
    if (!b && c) {
        b = a.buffers[id] = a.ctx.createBuffer(2, c.l.length, c.rate);
        b.getChannelData(0).set(c.l);
        b.getChannelData(1).set(c.r);
        delete a.clips[id];
    }
    if (!b) return;
    var src = a.ctx.createBufferSource();
    src.buffer = b;
    src.loop = !!loop;
    var g = a.ctx.createGain();
    g.gain.value = volume;
    src.connect(g);
    g.connect(a.out ? a.out.fold : a.ctx.destination);
    src.onended = function() { delete a.voices[voice]; };
    a.voices[voice] = {src: src, gain: g};
    src.start();
  },
  // A playing voice's volume.
  th_audio_volume: function(voice, volume) {
    var v = Module.thAudio && Module.thAudio.voices[voice];
    if (v) v.gain.gain.value = volume;
  },
  // Stops a voice.
  th_audio_stop: function(voice) {
    var a = Module.thAudio;
    if (!a || !a.voices[voice]) return;
    try { a.voices[voice].src.stop(); } catch (e) {}
    delete a.voices[voice];
  },
  // Suspends (1) or resumes (0) all sound.
  th_audio_pause: function(paused) {
    var a = Module.thAudio;
    if (!a) return;
    a.paused = !!paused;
    if (!a.ctx) return;
    if (paused) a.ctx.suspend().catch(function() {});
    else a.ctx.resume().catch(function() {});
  },
  // Puts a decoded atlas page into the bound texture: 1 done, 0 still on its way, -1 undecodable, -2 not the size the index gives.
  th_art_upload: function(path, w, h) {
    var a = Module.artPage ? Module.artPage(UTF8ToString(path)) : {failed: true};
    if (!a) return 0;
    if (!a.bitmap) return -1;
    var b = a.bitmap;
    a.bitmap = null;
    if (b.width != w || b.height != h) return -2;
    // The bitmap is straight alpha with no colour conversion, as the file holds it.
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, b);
    b.close();
    return 1;
  },
  // Asks for an atlas page without waiting for it: the browser fetches and decodes it meanwhile.
  th_art_want: function(path) {
    if (Module.artPage) Module.artPage(UTF8ToString(path));
  },
  // The address's parameters as "name=value" lines (control characters in them
  // dropped, "=" in a name too), for th_page_address_copy.
  th_page_address_size: function() {
    function clean(x) {
      var o = "";
      for (var i = 0; i < x.length; ++i)
        if (x.charCodeAt(i) >= 32) o += x.charAt(i);
      return o;
    }
    var out = [];
    (Module.address || []).forEach(function(p) { out.push(clean(String(p[0])).split("=").join("") + "=" + clean(String(p[1]))); });
    Module.thAddress = out.join(String.fromCharCode(10));
    return lengthBytesUTF8(Module.thAddress) + 1;
  },
  th_page_address_copy: function(out, size) {
    stringToUTF8(Module.thAddress || "", out, size);
  },
  // The one text the game keeps on this device (the grown-ups' settings and
  // today's play time): one local storage item, "tinyhands". A browser that
  // refuses storage (a private window) keeps nothing, and says nothing.
  th_keep_size: function() {
    try {
      var t = window.localStorage.getItem("tinyhands");
      return t === null ? -1 : lengthBytesUTF8(t);
    } catch (e) {
      return -1;
    }
  },
  th_keep_copy: function(out, size) {
    try {
      stringToUTF8(window.localStorage.getItem("tinyhands") || "", out, size);
    } catch (e) {}
  },
  th_keep_write: function(text) {
    try {
      window.localStorage.setItem("tinyhands", UTF8ToString(text));
      return 1;
    } catch (e) {
      return 0;
    }
  },
  th_keep_forget: function() {
    try {
      window.localStorage.removeItem("tinyhands");
    } catch (e) {}
  },
});
