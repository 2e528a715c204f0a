#include "canvas/blockimages.h"

namespace {

struct BlockImage {
    int type;
    int image;
};

// Searched in order up to the type or 289, whose row serves every other type. End Block
// (181) has a picture of its own.
constexpr BlockImage kBlockImages[] = {
    {393, 0},  {394, 1},  {395, 4},  {396, 5},  {397, 6},  {398, 10}, {399, 8},  {400, 15}, {401, 2},
    {402, 13}, {403, 17}, {404, 12}, {405, 20}, {406, 21}, {407, 22}, {408, 16}, {142, 19}, {409, 11},
    {410, 3},  {411, 14}, {412, 7},  {413, 9},  {414, 18}, {415, 23}, {181, 25}, {289, 24},
};

} // namespace

int BlockImageIndex(int blockType)
{
    for (const BlockImage& row : kBlockImages)
        if (row.type == blockType || row.type == 289)
            return row.image;
    return 24;
}
