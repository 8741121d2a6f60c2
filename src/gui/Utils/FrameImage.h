// A frame's converted image as a QImage.
#pragma once

#include "QtHybridFrame.h"

#include <QImage>

// Mono8 frames give an 8-bit indexed grey image, other converted frames a
// 24-bit RGB image from their blue, green, red bytes. Row r starts at byte
// r x data size / height. A null frame is logged; every failure gives a null image.
QImage frameToImage(const CQtHybridFramePtr& frame);

