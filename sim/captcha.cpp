/*
 * Creates captcha challenges and judges the points sent in reply. NewCaptchaChallenge chooses a
 * word and the tiles that show it; CheckCaptchaAnswer turns points into tiles through TileOfPoint
 * and compares them with the right ones. Tiles count from 1, row by row, while `tileWords` is
 * indexed from 0. Both sides are compared as sets, so order and repeated clicks do not matter.
 */
#include "captcha.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "tokens.h"

namespace railsim {
namespace {

constexpr std::array<const char*, 16> kWords = {"红枣", "雨靴", "风铃", "蜡烛",  "海鸥", "锣",
                                                "本子", "茶几", "日历", "口哨",  "珊瑚", "狮子",
                                                "绿豆", "薯条", "刺绣", "电子秤"};

// Tiles are 67 wide and start every 72 pixels, leaving gaps of 5. DrawWithQt uses the same grid,
// 30 pixels lower, so the two must change together.
constexpr int kTileSize = 67;
constexpr std::array<int, 4> kTileLeft = {5, 77, 149, 221};
constexpr std::array<int, 2> kTileTop = {5, 77};

// Joins four random bytes into one number and reduces it; `n` must not be 0.
unsigned RandomBelow(unsigned n) {
    const std::string b = RandomBytes(4);
    unsigned v = 0;
    for (const char c : b) v = (v << 8) | static_cast<unsigned char>(c);
    return v % n;
}

}  // namespace

CaptchaChallenge NewCaptchaChallenge(const std::vector<int>& fixedRightTiles) {
    CaptchaChallenge c;
    const unsigned wordIndex = RandomBelow(kWords.size());
    c.word = kWords[wordIndex];
    std::set<int> right;
    for (const int t : fixedRightTiles) {
        // Numbers outside 1-8 are dropped; if none is left, the tiles are drawn at random below.
        if (t >= 1 && t <= 8) right.insert(t);
    }
    if (right.empty()) {
        const unsigned count = 1 + RandomBelow(3);
        while (right.size() < count) right.insert(1 + static_cast<int>(RandomBelow(8)));
    }
    c.rightTiles.assign(right.begin(), right.end());
    for (int tile = 1; tile <= 8; ++tile) {
        if (right.count(tile)) {
            c.tileWords[tile - 1] = c.word;
        } else {
            unsigned other = RandomBelow(kWords.size() - 1);
            // Steps over the prompt's word: with wordIndex 3, a draw of 2 stays 2, 3 becomes 4 and
            // 14 becomes 15.
            if (other >= wordIndex) ++other;
            c.tileWords[tile - 1] = kWords[other];
        }
    }
    return c;
}

int TileOfPoint(double x, double y) {
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Left and top edges belong to the tile, right and bottom do not. Point (80, 80) lies
            // in row 1, column 1, which gives tile 6; x = 73 falls in a gap.
            if (x >= kTileLeft[col] && x < kTileLeft[col] + kTileSize && y >= kTileTop[row] &&
                y < kTileTop[row] + kTileSize) {
                return row * 4 + col + 1;
            }
        }
    }
    return 0;
}

CaptchaVerdict CheckCaptchaAnswer(const std::string& randCode, const std::vector<int>& rightTiles) {
    std::vector<double> numbers;
    std::size_t start = 0;
    while (start <= randCode.size()) {
        // Without a further comma the piece runs to the end and `start` passes the size, ending
        // the loop. A trailing comma leaves one empty piece, which is invalid.
        const std::size_t comma = std::min(randCode.find(',', start), randCode.size());
        const std::string piece = randCode.substr(start, comma - start);
        char* end = nullptr;
        const double v = std::strtod(piece.c_str(), &end);
        if (piece.empty() || end != piece.c_str() + piece.size()) return CaptchaVerdict::kInvalid;
        numbers.push_back(v);
        start = comma + 1;
    }
    if (numbers.empty() || numbers.size() % 2 != 0) return CaptchaVerdict::kInvalid;
    std::set<int> hit;
    for (std::size_t i = 0; i < numbers.size(); i += 2) {
        const int tile = TileOfPoint(numbers[i], numbers[i + 1]);
        // One point in a gap spoils the whole answer, even if the others are right.
        if (tile == 0) return CaptchaVerdict::kWrong;
        hit.insert(tile);
    }
    const std::set<int> right(rightTiles.begin(), rightTiles.end());
    return hit == right ? CaptchaVerdict::kRight : CaptchaVerdict::kWrong;
}

}  // namespace railsim
