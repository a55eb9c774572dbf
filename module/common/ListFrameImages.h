#pragma once

class TImageList;

// Positions in the list frame's image list of the icons its commands and its host
// form's tool buttons show.
namespace ListFrameImage {
constexpr int Print = 0;
constexpr int New = 2;
constexpr int Edit = 3;
constexpr int Delete = 4;
constexpr int Undo = 6;
constexpr int Refresh = 11;
constexpr int Close = 12;
constexpr int Import = 17;
constexpr int View = 19;
constexpr int Find = 21;
constexpr int Export = 22;
constexpr int Verify = 25;
constexpr int UnVerify = 29;
constexpr int Count = 30;
} // namespace ListFrameImage

// Fills an image list with the frame's ListFrameImage::Count icons: the desktop's icon
// theme where it has them, otherwise icons drawn here.
void LoadListFrameImages(TImageList &images);
