// Contact sheet of SVG sprites drawn through SDL2_image (nanosvg): what the game will show.
// Build: gcc contact_sheet.c -o /tmp/contact_sheet $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf)
// Use:   /tmp/contact_sheet OUT.png COLUMNS CELL_PX file.svg...
// Labels use DejaVu Sans from fonts-dejavu-core; without it the sheet has no labels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s OUT.png COLUMNS CELL_PX file.svg...\n", argv[0]);
    return 2;
  }
  const char* out = argv[1]; int cols = atoi(argv[2]); int cell = atoi(argv[3]);
  int n = argc - 4; int rows = (n + cols - 1) / cols; int lab = 14;
  SDL_Init(0); IMG_Init(IMG_INIT_PNG); TTF_Init();
  TTF_Font* f = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 10);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cell, rows * (cell + lab), 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(sheet, NULL, SDL_MapRGBA(sheet->format, 60, 60, 70, 255));
  for (int i = 0; i < n; ++i) {
    int cx = (i % cols) * cell, cy = (i / cols) * (cell + lab);
    // checker background so transparency is visible
    for (int y = 0; y < cell; y += 8) for (int x = 0; x < cell; x += 8) {
      SDL_Rect r = {cx + x, cy + y, 8, 8};
      int c = (((x / 8) + (y / 8)) & 1) ? 170 : 200;
      SDL_FillRect(sheet, &r, SDL_MapRGBA(sheet->format, c, c, c + 10, 255));
    }
    SDL_Surface* img = IMG_Load(argv[4 + i]);
    if (!img) { fprintf(stderr, "load %s: %s\n", argv[4 + i], IMG_GetError()); continue; }
    float s = (float)(cell - 4) / (img->w > img->h ? img->w : img->h);
    if (s > 2.0f) s = 2.0f;
    SDL_Rect d = {cx + (cell - (int)(img->w * s)) / 2, cy + (cell - (int)(img->h * s)) / 2, (int)(img->w * s), (int)(img->h * s)};
    SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
    SDL_BlitScaled(img, NULL, sheet, &d);
    SDL_FreeSurface(img);
    const char* base = strrchr(argv[4 + i], '/'); base = base ? base + 1 : argv[4 + i];
    char name[128]; snprintf(name, sizeof name, "%s", base); char* dot = strstr(name, ".svg"); if (dot) *dot = 0;
    SDL_Color w = {255, 255, 255, 255};
    SDL_Surface* t = f ? TTF_RenderUTF8_Blended(f, name, w) : NULL;
    if (t) { SDL_Rect tr = {cx + 2, cy + cell + 1, t->w, t->h}; SDL_BlitSurface(t, NULL, sheet, &tr); SDL_FreeSurface(t); }
  }
  IMG_SavePNG(sheet, out);
  return 0;
}
