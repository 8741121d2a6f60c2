// Writes one camera frame to a file: Mono8 frames as an 8-bit grey BMP of our
// own making, other frames through QImage in the format of the extension.
#pragma once

#include "QtHybridFrame.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Bytes available to the caller on the volume of folder; false when unknown.
using FreeSpaceQuery = std::function<bool(const QString& folder, uint64_t& freeBytes)>;

class CImageFileWriter {
public:
    // Who writes: decides the log function name, the log source and the
    // save-as details (error text after a failure, no convert message).
    enum Form { FormImageSave, FormSaveAs, FormPhaseSnap };

    // Writes folder + fileName (nothing inserted between them). True when the
    // whole file was written; a failed write leaves no partial file behind.
    static bool write(const CQtHybridFramePtr& frame, const QString& folder, const QString& fileName, Form form);

    enum Outcome { Written, NoRoom, Failed };
    // As write, with one free-space query that also keeps margin bytes free. NoRoom
    // (nothing written, nothing logged) when the volume has less than twice the frame
    // plus margin; freeBytes and neededBytes then say how much.
    static Outcome writeKeeping(const CQtHybridFramePtr& frame, const QString& folder, const QString& fileName,
                                Form form, uint64_t margin, uint64_t& freeBytes, uint64_t& neededBytes);

    // Header and palette (1078 bytes) of a top-down 8-bit grey BMP.
    static QByteArray grayBmpHeader(uint32_t width, uint32_t height);
    // Row length of a Mono8 frame: width raised to a multiple of 4.
    static uint64_t grayStride(uint32_t width) { return (uint64_t(width) + 3) & ~uint64_t(3); }

    // Replaces the free-space query (tests); an empty function restores the system's.
    static void setFreeSpaceQuery(FreeSpaceQuery query);
    // Bytes available to the caller on the volume of the existing folder.
    static bool systemFreeSpace(const QString& folder, uint64_t& freeBytes);
    // The query in force: the replacement when one is set, else the system's.
    static bool freeSpace(const QString& folder, uint64_t& freeBytes);
};
