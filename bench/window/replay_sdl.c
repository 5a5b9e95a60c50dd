/* The naive floor for the real scenes: a bare SDL2 program that replays the
 * draw list recorded from the game as it played (record-draws-bench FILE ...), every
 * frame drawn whole: clear to the backdrop, then each draw as its own
 * SDL_RenderGeometry call, with the same textures (atlas pages and label
 * pictures, decoded with stb_image, in the same pixel format; the game
 * decodes cooked pages with libdeflate, about twice as fast),
 * the same vertices, order and blending.
 *   replay-sdl-bench DUMP WIDTH HEIGHT FRAMES
 * Prints "first-frame <unix seconds>" after its first present. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

typedef struct {
    unsigned long long tex;
    int nv, ni;
    SDL_Vertex* v;
    int* idx;
} Mesh;
typedef struct {
    int vx, vy, vw, vh, r, g, b;
    int n, cap;
    Mesh* m;
} Frame;
typedef struct {
    unsigned long long id;
    char* path;
    SDL_Texture* t;
} Tex;

static Tex texs[4096];
static int ntex;

static SDL_Texture* texture(SDL_Renderer* ren, unsigned long long id) {
    for (int i = 0; i < ntex; ++i) {
        if (texs[i].id != id) continue;
        if (!texs[i].t) {
            int w, h, n;
            unsigned char* px = stbi_load(texs[i].path, &w, &h, &n, 4);
            if (!px) return NULL;
            /* The same pixel format as the game's textures. */
            for (int k = 0; k < w * h; ++k) {
                unsigned char* c = px + 4 * k;
                Uint32 word = (Uint32)c[3] << 24 | (Uint32)c[0] << 16 | (Uint32)c[1] << 8 | c[2];
                memcpy(c, &word, 4);
            }
            texs[i].t = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
            SDL_UpdateTexture(texs[i].t, NULL, px, w * 4);
            SDL_SetTextureBlendMode(texs[i].t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texs[i].t, SDL_ScaleModeLinear);
            stbi_image_free(px);
        }
        return texs[i].t;
    }
    return NULL;
}

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    int width = atoi(argv[2]), height = atoi(argv[3]), want = atoi(argv[4]);
    FILE* f = fopen(argv[1], "r");
    if (!f) return 2;
    Frame* frames = calloc((size_t)want, sizeof(Frame));
    int nframes = 0;
    char line[4096];
    while (nframes <= want && fgets(line, sizeof line, f)) {
        if (!strncmp(line, "tex ", 4)) {
            char path[4000];
            if (ntex < 4096 && sscanf(line + 4, "%llu %3999s", &texs[ntex].id, path) == 2) texs[ntex++].path = strdup(path);
        } else if (!strncmp(line, "frame ", 6)) {
            if (nframes == want) break;
            Frame* fr = &frames[nframes];
            sscanf(line + 6, "%d %d %d %d %d %d %d", &fr->vx, &fr->vy, &fr->vw, &fr->vh, &fr->r, &fr->g, &fr->b);
        } else if (!strncmp(line, "end", 3)) {
            ++nframes;
        } else if (!strncmp(line, "m ", 2)) {
            Frame* fr = &frames[nframes];
            if (fr->n == fr->cap) {
                fr->cap = fr->cap ? fr->cap * 2 : 64;
                fr->m = realloc(fr->m, sizeof(Mesh) * (size_t)fr->cap);
            }
            Mesh* m = &fr->m[fr->n++];
            sscanf(line + 2, "%llu %d %d", &m->tex, &m->nv, &m->ni);
            m->v = malloc(sizeof(SDL_Vertex) * (size_t)m->nv);
            m->idx = malloc(sizeof(int) * (size_t)m->ni);
            for (int i = 0; i < m->nv; ++i) {
                int r, g, b, a;
                if (fscanf(f, "%f %f %d %d %d %d %f %f", &m->v[i].position.x, &m->v[i].position.y, &r, &g, &b, &a,
                           &m->v[i].tex_coord.x, &m->v[i].tex_coord.y) != 8)
                    return 2;
                m->v[i].color = (SDL_Color){(Uint8)r, (Uint8)g, (Uint8)b, (Uint8)a};
            }
            for (int i = 0; i < m->ni; ++i)
                if (fscanf(f, "%d", &m->idx[i]) != 1) return 2;
        }
    }
    fclose(f);
    if (nframes == 0) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
    SDL_Window* win = SDL_CreateWindow("replay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : NULL;
    if (!ren) return 3;
    for (int k = 0; k < want; ++k) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) k = want;
        Frame* fr = &frames[k % nframes];
        SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(ren, (Uint8)fr->r, (Uint8)fr->g, (Uint8)fr->b, 255);
        SDL_RenderClear(ren);
        SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < fr->n; ++i) {
            Mesh* m = &fr->m[i];
            SDL_RenderGeometry(ren, m->tex ? texture(ren, m->tex) : NULL, m->v, m->nv, m->idx, m->ni);
        }
        SDL_RenderPresent(ren);
        if (k == 0) {
            struct timespec ts;
            clock_gettime(CLOCK_REALTIME, &ts);
            printf("first-frame %.6f\n", (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9);
            fflush(stdout);
        }
    }
    SDL_Quit();
    return 0;
}
