// The pictures of the complex-WBS page's commands in the data module's GlobalImgList: Find (372),
// Delete (87), Refresh All and "Send to QELR" (93), "Edit Complex WBS Properties" (65) and
// "Associate Shared Ferrow Account" (370).
#pragma once

class TImageList;

// Draws the pictures into their places, growing the list with empty images where it is shorter.
void AddComplexWbsCommandImages(TImageList &list);
// The command pictures of the data module's GlobalImageList: "sounds like" search (4), Refresh (10) and
// Delete (15).
void AddGlobalCommandImages(TImageList &list);
