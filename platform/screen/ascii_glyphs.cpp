// The table of ASCII stand-ins, sixteen cell values a row.
#include "platform/screen/ascii_glyphs.h"

#include <string_view>

namespace velt {

namespace {

// clang-format off
constexpr std::string_view kStandIns =
    // 00h-0Fh: blank; faces o; card suits *; bullet .; squares and circles #, o; male m,
    // female f; notes d; sun *
    " oo****.#o#mfdd*"
    // 10h-1Fh: pointers and arrows > < ^ v | -; double bang !; pilcrow P; section S; bar -;
    // right angle L
    "><|!PS-|^v><L-^v"
    // 20h-7Eh: ASCII itself; 7Fh: house ^
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    // 80h-9Fh: accented letters without their accents; cent c, pound L, yen Y, peseta P,
    // florin f
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    // A0h-AFh: accented letters; ordinals a o; inverted ? and !; not signs -; halves 2,
    // quarter 4; guillemets < >
    "aiounNao?--24!<>"
    // B0h-DFh: shades #, single and double lines | - = with + at every corner and joint,
    // blocks #
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    // E0h-FFh: Greek letters by their Latin look-alike; infinity 8; intersection n;
    // identity =; plus-minus +; >= >; <= <; integral halves ( ); division /; almost ~;
    // degree o; dots .; root v; superscripts n 2; square #; no-break space
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
// clang-format on

static_assert(kStandIns.size() == 256, "one stand-in per cell value");

}  // namespace

char Cp437ToAscii(uint8_t code) { return kStandIns[code]; }

}  // namespace velt
