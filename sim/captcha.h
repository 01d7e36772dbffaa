#pragma once
// The image-click captcha: a prompt naming a category and eight tiles, some of that category.
// Answers are points; each point counts for the tile it falls in.

#include <array>
#include <string>
#include <vector>

namespace railsim {

struct CaptchaChallenge {
    std::string word;                      // the category the prompt names
    std::array<std::string, 8> tileWords;  // what each tile shows, row by row
    std::vector<int> rightTiles;           // tiles 1-8 that show `word`, ascending
};

// Right tiles as given (tests), or one to three drawn at random when `fixedRightTiles` is empty.
CaptchaChallenge NewCaptchaChallenge(const std::vector<int>& fixedRightTiles);

// The tile (1-8) a point falls in, 0 for none. Points are measured from the top-left corner of
// the area under the 30-pixel prompt strip.
int TileOfPoint(double x, double y);

enum class CaptchaVerdict { kRight, kWrong, kInvalid };
// `randCode` "x1,y1,x2,y2,...": right when the tiles hit are exactly the right tiles.
CaptchaVerdict CheckCaptchaAnswer(const std::string& randCode, const std::vector<int>& rightTiles);

// JPEG bytes of the picture: drawn with Qt when a QGuiApplication exists, else the fixed
// fallback picture.
std::string DrawCaptcha(const CaptchaChallenge& challenge);
std::string FallbackCaptchaJpeg();

}  // namespace railsim
