/* Preloaded into the game: the window can never be opened, as on a display
 * that refuses an 800 x 600 mode. */
int set_gfx_mode(int card, int w, int h, int v_w, int v_h) {
    (void)card, (void)w, (void)h, (void)v_w, (void)v_h;
    return -1;
}
