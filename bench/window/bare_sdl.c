/* The reference workload as a bare SDL2 program: the floor. The same sprite
 * pixels (the cooked page, decoded with stb_image: under a millisecond for
 * this page, as the game's own decoder), the same 60
 * sprites and 40 ping-pong tweens of position and scale, drawn with the
 * renderer SDL picks (or SDL_RENDER_DRIVER).
 *   bare-sdl-bench PAGE.png "x,y,w,h;x,y,w,h;..." FRAMES */
#include <SDL.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    SDL_Rect src[8];
    int nsrc = 0;
    for (char* s = argv[2]; *s && nsrc < 8;) {
        SDL_Rect* r = &src[nsrc++];
        r->x = (int)strtol(s, &s, 10); s++;
        r->y = (int)strtol(s, &s, 10); s++;
        r->w = (int)strtol(s, &s, 10); s++;
        r->h = (int)strtol(s, &s, 10);
        if (*s == ';') s++;
    }
    int frames = atoi(argv[3]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
    SDL_Renderer* ren = SDL_CreateRenderer(win, -1, 0);
    int w, h, n;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 4);
    if (!win || !ren || !px) return 3;
    SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    SDL_UpdateTexture(tex, NULL, px, w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    stbi_image_free(px);
    const float ppu = 720.0f / 6.4f, size = 64;
    for (int f = 0; f < frames; ++f) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) f = frames;
        float t = (float)f / 60.0f; /* 1/60 s of animation a frame, however long it took */
        SDL_SetRenderDrawColor(ren, 222, 242, 255, 255);
        SDL_RenderClear(ren);
        for (int i = 0; i < 60; ++i) {
            float x = -4.95f + (float)(i % 10) * 1.1f, y = -2.5f + (float)(i / 10) * 1.0f, s = 1;
            if (i < 40) {
                float dur = 0.8f + 0.1f * (float)(i % 5);
                float u = fmodf(t / dur, 2.0f), k;
                u = u > 1 ? 2 - u : u;
                k = 0.5f * (1 - cosf(u * 3.14159265f));
                x += 0.45f * k;
                y += 0.3f * k;
                u = fmodf(t / (dur * 1.3f), 2.0f);
                u = u > 1 ? 2 - u : u;
                s = 1 + 0.4f * 0.5f * (1 - cosf(u * 3.14159265f));
            }
            SDL_FRect dst = {640 + x * ppu - size * s / 2, 360 - y * ppu - size * s / 2, size * s, size * s};
            SDL_RenderCopyF(ren, tex, &src[i % nsrc], &dst);
        }
        SDL_RenderPresent(ren);
        if (f == 0) {
            struct timespec ts;
            clock_gettime(CLOCK_REALTIME, &ts);
            printf("first-frame %.6f\n", (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9);
            fflush(stdout);
        }
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
