/*
 * Turns a canvas into BMP bytes along two paths: paletted RLE8 through write_game_file, or plain
 * 24-bit rows through write_file. The paletted path masks or flattens each pixel, counts the
 * distinct colours, then keeps them exactly or merges them with median_cut, and maps each
 * flattened colour to a palette index. Pixel rows go into a buffer of their own before the headers
 * are built, because the headers state their total size. Index 0 belongs to the mask throughout,
 * so real colours are numbered from 1.
 */
#include "bmp_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "game_file.h"

namespace {

using Rgb = std::array<int, 3>;
constexpr int MASK_INDEX = 0;
constexpr Rgb MAGENTA = {255, 0, 255};
constexpr int MAX_COLOURS = 255;  // index 0 is kept for the mask colour

// A distinct colour and how many visible pixels have it. Counts start at 1, so the weighted
// averages in median_cut never divide by zero.
struct Weighted {
    Rgb colour;
    long count;
};

// Median cut: split the box with the widest channel at its weighted median.
std::vector<Rgb> median_cut(std::vector<Weighted> colours) {
    std::vector<std::vector<Weighted>> boxes{std::move(colours)};
    // Starting at -1 lets even a range of 0 set `channel`; on a tie the lower channel wins.
    auto spread = [](const std::vector<Weighted>& box, int& channel) {
        int widest = -1;
        for (int c = 0; c < 3; ++c) {
            auto [lo, hi] = std::minmax_element(box.begin(), box.end(),
                                                [c](auto& a, auto& b) { return a.colour[c] < b.colour[c]; });
            const int range = hi->colour[c] - lo->colour[c];
            if (range > widest) widest = range, channel = c;
        }
        return widest;
    };
    while (int(boxes.size()) < MAX_COLOURS) {
        int best = -1, bestChannel = 0, bestSpread = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            int channel = 0;
            const int s = boxes[i].size() > 1 ? spread(boxes[i], channel) : 0;
            if (s > bestSpread) best = i, bestSpread = s, bestChannel = channel;
        }
        // Nothing is left to split once each box holds a single colour.
        if (best < 0) break;
        std::vector<Weighted>& box = boxes[best];
        // A stable sort keeps equal channel values in their previous order, so the split, and with
        // it the file, comes out the same on every run.
        std::stable_sort(box.begin(), box.end(),
                         [c = bestChannel](auto& a, auto& b) { return a.colour[c] < b.colour[c]; });
        long total = 0, half = 0;
        for (auto& w : box) total += w.count;
        // Both halves keep at least one colour. Counts 5, 1, 1, 1 stop at split 1, since 2 * 5 >=
        // 8; counts 1, 1, 6 run to the limit, split 2, leaving the heavy colour alone.
        std::size_t split = 1;
        for (; split < box.size() - 1; ++split) {
            half += box[split - 1].count;
            if (2 * half >= total) break;
        }
        boxes.emplace_back(box.begin() + split, box.end());
        // emplace_back may have reallocated `boxes` and left `box` dangling, hence the fresh
        // lookup by index.
        boxes[best].resize(split);
    }
    std::vector<Rgb> palette;
    for (auto& box : boxes) {
        // Each box becomes its mean weighted by pixel count: red 10 three times and red 20 once
        // give 12.5, rounded to 13.
        double sum[3] = {0, 0, 0};
        long total = 0;
        for (auto& w : box) {
            for (int c = 0; c < 3; ++c) sum[c] += double(w.colour[c]) * w.count;
            total += w.count;
        }
        palette.push_back({int(std::lround(sum[0] / total)), int(std::lround(sum[1] / total)),
                           int(std::lround(sum[2] / total))});
    }
    return palette;
}

// Allegro keeps 6 bits of each palette channel; a colour that would come back
// as the mask colour is nudged off it.
Rgb off_mask(Rgb c) {
    // 252 to 255 share the top six bits of 255, and 0 to 3 those of 0, so exactly these colours
    // would collapse into magenta. Green 8 survives the loss of two bits as 2.
    if (c[0] >= 252 && c[1] < 4 && c[2] >= 252) c[1] = 8;
    return c;
}

// Smallest squared RGB distance, the lower index winning a tie. The search starts at 1 so that a
// visible colour can't land on the mask entry.
int nearest(const std::vector<Rgb>& palette, const Rgb& c) {
    int best = 1;
    long bestDistance = -1;
    for (int i = 1; i < int(palette.size()); ++i) {
        long d = 0;
        for (int k = 0; k < 3; ++k) d += long(palette[i][k] - c[k]) * (palette[i][k] - c[k]);
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// BI_RLE8 rows: runs as (count, index); stretches without runs in absolute mode.
void encode_row(const std::vector<std::uint8_t>& row, std::vector<std::uint8_t>& out) {
    const int n = int(row.size());
    // Length of the run starting at i, capped at 255 because the count is stored in one byte.
    auto run_at = [&](int i) {
        int r = 1;
        while (i + r < n && r < 255 && row[i + r] == row[i]) ++r;
        return r;
    };
    for (int i = 0; i < n;) {
        const int run = run_at(i);
        if (run >= 3) {
            out.push_back(std::uint8_t(run)), out.push_back(row[i]);
            i += run;
            continue;
        }
        // Gathers whole runs of one or two pixels until a run of three begins. A pair added at
        // length 254 would make 256, so the end is cut back to 255 and the leftover pixel opens
        // the next stretch. For example, 7 7 7 7 1 2 3 becomes 4 7, then 0 3 1 2 3 and a padding
        // 0.
        int end = i;
        while (end < n && end - i < 255 && run_at(end) < 3) end += run_at(end);
        end = std::min(end, i + 255);
        const int length = end - i;
        if (length < 3) {  // absolute mode needs at least three pixels
            // After a zero byte, the values 0, 1 and 2 are escape codes rather than lengths, so
            // short stretches are written as runs of one.
            for (int k = i; k < end; ++k) out.push_back(1), out.push_back(row[k]);
        } else {
            out.push_back(0), out.push_back(std::uint8_t(length));
            out.insert(out.end(), row.begin() + i, row.begin() + end);
            // Absolute stretches must fill whole 16-bit words; the padding byte isn't part of
            // `length`.
            if (length % 2) out.push_back(0);
        }
        i = end;
    }
}

// Low byte first, as BMP fields are stored; put32 builds on the same order.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<std::uint8_t>& out, unsigned v) { put16(out, v & 0xFFFF), put16(out, v >> 16); }

}  // namespace

// The file header and the information header of an uncompressed picture
// (`colours` palette entries follow them), for `pixelBytes` of pixel rows.
std::vector<std::uint8_t> bmp_headers(int w, int h, int bits, unsigned compression, unsigned colours,
                                      unsigned pixelBytes) {
    // Pixel data starts after both headers and the palette: 54 with no palette, 1078 with 256
    // entries.
    const unsigned offset = 14 + 40 + colours * 4;
    std::vector<std::uint8_t> file{'B', 'M'};
    put32(file, offset + pixelBytes);
    put32(file, 0);
    put32(file, offset);
    put32(file, 40);
    put32(file, unsigned(w));
    // A positive height declares bottom-up rows, which both callers supply.
    put32(file, unsigned(h));
    put16(file, 1);
    put16(file, unsigned(bits));
    put32(file, compression);
    put32(file, pixelBytes);
    put32(file, 2835), put32(file, 2835);  // 72 dpi
    put32(file, colours), put32(file, 0);
    return file;
}

void write_bmp(const std::string& gameDir, const char* stored, const Canvas& canvas, Colour backdrop) {
    const int w = canvas.width, h = canvas.height;
    std::vector<Rgb> flat(std::size_t(w) * h);
    std::vector<bool> masked(flat.size());
    std::map<Rgb, long> counts;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const Pixel& p = canvas.pixels[i];
        masked[i] = p.alpha < 0.5f;
        // Masked pixels aren't counted, so hidden colours take no palette entries.
        if (masked[i]) continue;
        const Colour c = mix(backdrop, p.colour, p.alpha);
        flat[i] =
            off_mask({std::clamp(int(std::lround(c.r)), 0, 255), std::clamp(int(std::lround(c.g)), 0, 255),
                      std::clamp(int(std::lround(c.b)), 0, 255)});
        ++counts[flat[i]];
    }
    std::vector<Weighted> colours;
    // The map yields its colours in sorted order, which makes palette numbering repeatable.
    for (auto& [c, n] : counts) colours.push_back({c, n});
    std::vector<Rgb> palette{MAGENTA};
    std::map<Rgb, int> index;
    if (colours.size() <= MAX_COLOURS) {
        for (auto& wc : colours) index[wc.colour] = int(palette.size()), palette.push_back(wc.colour);
    } else {
        // Averaging can produce a colour that reads back as the mask even though its inputs did
        // not, so off_mask is applied again.
        for (const Rgb& c : median_cut(colours)) palette.push_back(off_mask(c));
        for (auto& wc : colours) index[wc.colour] = nearest(palette, wc.colour);
    }
    // Padding follows the nearest() lookups so that filler black is never a candidate, and brings
    // the palette to the 256 entries announced in the header.
    palette.resize(256, Rgb{0, 0, 0});

    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> row(w);
    for (int y = h - 1; y >= 0; --y) {  // BMP rows go bottom-up
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            // The lookup runs only for unmasked pixels, whose colours were all counted and indexed
            // above, so operator[] never inserts a default 0 here.
            row[x] = std::uint8_t(masked[i] ? MASK_INDEX : index[flat[i]]);
        }
        encode_row(row, pixels);
        pixels.push_back(0), pixels.push_back(y == 0 ? 1 : 0);  // end of line, or of the picture
    }

    constexpr unsigned BI_RLE8 = 1;
    std::vector<std::uint8_t> file = bmp_headers(w, h, 8, BI_RLE8, 256, unsigned(pixels.size()));
    for (const Rgb& c : palette)
        file.push_back(c[2]), file.push_back(c[1]), file.push_back(c[0]), file.push_back(0);
    file.insert(file.end(), pixels.begin(), pixels.end());

    write_game_file(gameDir, stored, file);
}

// Alpha is ignored and the stored colour written as it is; `path` is used directly, without a game
// folder.
void write_true_colour_bmp(const std::string& path, const Canvas& canvas) {
    const int w = canvas.width, h = canvas.height;
    // The outer % 4 turns a padding of 4 into 0: width 150 has 450 bytes and needs 2 more, width
    // 164 has 492 and needs none.
    const int padding = (4 - (w * 3) % 4) % 4;  // rows end on a four-byte boundary
    std::vector<std::uint8_t> pixels;
    for (int y = h - 1; y >= 0; --y) {  // bottom-up, BGR
        for (int x = 0; x < w; ++x) {
            const Colour c = canvas.at(x, y).colour;
            for (float channel : {c.b, c.g, c.r})
                pixels.push_back(std::uint8_t(std::clamp(int(std::lround(channel)), 0, 255)));
        }
        pixels.insert(pixels.end(), std::size_t(padding), 0);
    }
    constexpr unsigned BI_RGB = 0;
    std::vector<std::uint8_t> file = bmp_headers(w, h, 24, BI_RGB, 0, unsigned(pixels.size()));
    file.insert(file.end(), pixels.begin(), pixels.end());
    write_file(path, file);
}
