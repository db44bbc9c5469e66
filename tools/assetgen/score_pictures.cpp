// The points screen (background, captions, digits) and the records screen's
// two backgrounds. The game prints its own 8-px text on these, so each keeps
// a calm ground where that text goes.
#include <algorithm>
#include <cmath>
#include <string>

#include "art.h"
#include "bmp_writer.h"
#include "pictures.h"
#include "shell/catalogue.h"
#include "shell/layout.h"

namespace {

using layout::DIGIT_AT;

// The corners of the box that the ten digits' stamp positions span.
constexpr layout::Box digit_stamps() {
    layout::Box span{DIGIT_AT[0].x, DIGIT_AT[0].y, DIGIT_AT[0].x, DIGIT_AT[0].y};
    for (const layout::Point& at : DIGIT_AT) {
        span.left = std::min(span.left, at.x);
        span.top = std::min(span.top, at.y);
        span.right = std::max(span.right, at.x);
        span.bottom = std::max(span.bottom, at.y);
    }
    return span;
}

// The points screen stamps each digit at its own offset (layout::DIGIT_AT).
// The pictures undo those offsets so that all digits share one cell and one
// baseline: the cell starts where the rightmost-stamped picture starts, so
// that every picture reaches it, and leaves a 2-px gap between columns.
constexpr layout::Box DIGIT_STAMPS = digit_stamps();
constexpr int LEFTMOST_X = DIGIT_STAMPS.left, TOPMOST_Y = DIGIT_STAMPS.top, CELL_LEFT = DIGIT_STAMPS.right;
constexpr int CELL_WIDTH = layout::DIGIT_COLUMN - 2, INK_TOP = 254, DIGIT_INK_HEIGHT = 34;
constexpr float CAPTION_CONDENSE = 0.88f;
constexpr int CAPTION_1_X = layout::CAPTION_1_AT.x, CAPTION_1_Y = layout::CAPTION_1_AT.y;
constexpr int CAPTION_2_Y = layout::CAPTION_2_AT.y;
// The cream ribbon under the score line, the colour its pictures fade into.
constexpr int RIBBON_LEFT = 70, RIBBON_TOP = 222, RIBBON_RIGHT = 560, RIBBON_BOTTOM = 308;

void write_digits(const std::string& gameDir, int& baseline) {
    TextStyle style{60, tone::GOLD, tone::EMBER, 2, 0.7f};  // tall, narrow digits fill the columns
    for (int d = 0; d < 10; ++d) {
        style.size =
            std::min(style.size, fitted(std::to_string(d), style, CELL_WIDTH, DIGIT_INK_HEIGHT).size);
    }
    int ascent = 0;
    for (int d = 0; d < 10; ++d) ascent = std::max(ascent, make_label(std::to_string(d), style).baseline());
    baseline = INK_TOP + ascent;
    for (int d = 0; d < 10; ++d) {
        const Label label = make_label(std::to_string(d), style);
        const int x = CELL_LEFT - DIGIT_AT[d].x + (CELL_WIDTH - label.width()) / 2;
        const int y = baseline - DIGIT_AT[d].y - label.baseline();
        Canvas canvas =
            make_canvas(CELL_LEFT - LEFTMOST_X + CELL_WIDTH + 1, INK_TOP - TOPMOST_Y + DIGIT_INK_HEIGHT + 4);
        draw_label(canvas, label, style, x, y);
        write_bmp(gameDir, path::DIGIT[d], canvas, tone::CREAM);
    }
}

// A caption whose text sits on the digits' baseline.
void write_caption(const std::string& gameDir, const char* file, const std::string& text, int size, int width,
                   int top, int baseline) {
    const TextStyle style{size, tone::NAVY, tone::NAVY, 0, CAPTION_CONDENSE};
    const Label label = make_label(text, style);
    Canvas canvas =
        make_canvas(std::min(width, label.width() + 2), baseline - top + label.height() - label.baseline());
    draw_label(canvas, label, style, 1, baseline - top - label.baseline());
    write_bmp(gameDir, file, canvas, tone::CREAM);
}

void write_captions(const std::string& gameDir, int baseline) {
    const std::string lead = "Sua pontuação foi";
    // The first caption ends before the first digit; neither rises above its picture's top.
    TextStyle style =
        fitted(lead, {40, tone::NAVY, tone::NAVY, 0, CAPTION_CONDENSE}, CELL_LEFT - 5 - CAPTION_1_X, 56);
    while (make_label("pontos", style).baseline() > baseline - CAPTION_2_Y) --style.size;
    write_caption(gameDir, path::POINTS_CAPTION_1, lead, style.size, CELL_LEFT - 5 - CAPTION_1_X, CAPTION_1_Y,
                  baseline);
    write_caption(gameDir, path::POINTS_CAPTION_2, "pontos", style.size, 200, CAPTION_2_Y, baseline);
}

void write_points_background(const std::string& gameDir) {
    Canvas canvas = make_canvas(layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
    paint_sky(canvas);
    paint_cloud(canvas, 40, 140, 0.8f);
    paint_cloud(canvas, 520, 150, 0.7f);
    paint_cloud(canvas, 330, 380, 0.7f);
    draw_title(canvas, "Fim de jogo!", 84, 400, 40);
    fill(canvas, rounded_rect(RIBBON_LEFT - 5, RIBBON_TOP - 5, RIBBON_RIGHT + 5, RIBBON_BOTTOM + 5, 22),
         tone::NAVY);
    fill(canvas, rounded_rect(RIBBON_LEFT, RIBBON_TOP, RIBBON_RIGHT, RIBBON_BOTTOM, 18), tone::CREAM);
    paint_balloon(canvas, 620, 250, 1.15f, balloon::RED);
    paint_balloon(canvas, 700, 330, 0.85f, balloon::GREEN);
    paint_balloon(canvas, 600, 400, 0.7f, balloon::GREY);
    const layout::Point prompt = layout::POINTS_PROMPT_AT;  // the red prompt
    paint_panel(canvas, prompt.x - 12, prompt.y - 12, prompt.x + 280, prompt.y + layout::FONT_SIZE + 12);
    write_bmp(gameDir, path::POINTS_BACKGROUND, canvas, tone::SKY_MID);
}

Shape star(float cx, float cy, float outer) {
    std::vector<std::pair<float, float>> corners;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 ? outer * 0.45f : outer, a = -1.5708f + i * 0.62832f;
        corners.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(corners);
}

void paint_star(Canvas& canvas, float cx, float cy, float outer) {
    fill(canvas, star(cx, cy, outer + 4), tone::EMBER);
    fill(canvas, star(cx, cy, outer), tone::GOLD);
}

// Sky, clouds, title and the balloons both records pictures share.
Canvas records_scene(const std::string& title) {
    Canvas canvas = make_canvas(layout::SCREEN_WIDTH, layout::SCREEN_HEIGHT);
    paint_sky(canvas);
    paint_cloud(canvas, 20, 150, 0.8f);
    paint_cloud(canvas, 600, 180, 0.7f);
    draw_title(canvas, title, 80, 400, 36);
    paint_balloon(canvas, 60, 300, 1.1f, balloon::GREEN);
    paint_balloon(canvas, 650, 280, 1.0f, balloon::RED);
    paint_balloon(canvas, 130, 380, 0.75f, balloon::RED);
    paint_balloon(canvas, 590, 390, 0.7f, balloon::GREY);
    return canvas;
}

void write_records_background(const std::string& gameDir) {
    Canvas canvas = records_scene("Recordes");
    paint_star(canvas, 170, 220, 22);
    paint_star(canvas, 630, 220, 22);
    // Under the rows of either mode (rows 0 to 10), past the longest score text.
    constexpr int TABLE_RIGHT = 526;
    paint_panel(canvas, layout::ROW_NAME_X - 22, layout::row_y(0) - 16, TABLE_RIGHT,
                layout::row_y(10) + layout::FONT_SIZE + 16);
    // Column heads over the names and the scores (whose dots start at ROW_SCORE_X).
    const TextStyle head{26, rgb(255, 255, 255), tone::NAVY, 3};
    draw_label(canvas, make_label("Nome", head), head, layout::ROW_NAME_X - 4, 146);
    draw_centred(canvas, "Pontos", head, 470, 146);
    const layout::Point notice = layout::RECORDS_PROMPT_AT;  // the notice and the prompt
    paint_panel(canvas, notice.x - 14, notice.y - 10, TABLE_RIGHT, notice.y + layout::FONT_SIZE + 10);
    write_bmp(gameDir, path::RECORDS_BACKGROUND, canvas, tone::SKY_MID);
}

void write_name_entry(const std::string& gameDir) {
    Canvas canvas = records_scene("Novo recorde!");
    const TextStyle prompt{44, rgb(255, 255, 255), tone::NAVY, 4};
    draw_centred(canvas, "Digite seu nome:", prompt, 400, 246);
    // An input field, centred like the rest, with the echo printed from its left.
    const layout::Point echo = layout::ECHO_AT;
    paint_panel(canvas, echo.x - 18, echo.y - 12, layout::SCREEN_WIDTH - (echo.x - 18),
                echo.y + layout::FONT_SIZE + 12);
    draw_centred(canvas, "e aperte Enter", HINT_STYLE, 400, 366);
    write_bmp(gameDir, path::NAME_ENTRY, canvas, tone::SKY_MID);
}

}  // namespace

void write_score_pictures(const std::string& gameDir) {
    int baseline = 0;
    write_digits(gameDir, baseline);
    write_captions(gameDir, baseline);
    write_points_background(gameDir);
    write_records_background(gameDir);
    write_name_entry(gameDir);
}
