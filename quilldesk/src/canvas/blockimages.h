// The image of a block type in the block icon strips (BlockIconList, ZoomedBlockIconList),
// used by the page's image drag and by the block palette.
#pragma once

// The cell of the type; 24 (a picture of its own) for every type the table lacks.
int BlockImageIndex(int blockType);
