// Where things sit on the contact sheets the command draws, in pixels. The tests read the
// panels of a picture from these, so a change of layout changes them in one place.
#pragma once

namespace preview::sheet {

inline constexpr int kPanel = 230, kGap = 12, kMargin = 24, kTitle = 44, kCaption = 34, kRowLabel = 22;
// Under every panel of a scene's picture: its frame number and the values the frame set.
inline constexpr int kCaptionBand = 36;
// Pictures past this many pixels on a side are more than the PNG writer takes.
inline constexpr int kLargestSide = 32767;

// The left edge of column `c`, and the width of a sheet of `columns` panels.
inline constexpr int panelLeft(int c) { return kMargin + c * (kPanel + kGap); }
inline constexpr int width(int columns) { return 2 * kMargin + columns * kPanel + (columns - 1) * kGap; }

// A scene's picture: per geometry a front row and a side row, each labelled above and
// captioned below its panels.
inline constexpr int sceneRowPitch() { return kRowLabel + kPanel + kCaptionBand; }
inline constexpr int sceneRowTop(int row) { return kTitle + row * sceneRowPitch() + kRowLabel; }
inline constexpr int sceneHeight(int geometries) { return kTitle + 2 * geometries * sceneRowPitch() + kMargin; }

} // namespace preview::sheet
