// Device-layer operations the device object and its threads use: register
// access, command completion, polled value reads and connect-time facts.
#pragma once

#include "LogicProcessor/ParamUpdateItem.h"

#include <QString>

#include <cstdint>

class CCameraDevice;

namespace DeviceLayer {

// 0 success; 1 read refused or no register access; 0x80000004 no camera.
int readReg(CCameraDevice& device, uint64_t address, uint32_t& value);
// 0 success; 0x80000000 no register access; 0x80000004 no camera; 0x8000000B refused.
int writeReg(CCameraDevice& device, uint64_t address, uint32_t value);
// Completion register of a device command; 0 without reading for unknown names.
int readCommondComplete(CCameraDevice& device, const QString& name, uint32_t& value);
// Whether `name` has a completion register.
bool hasCompletionRegister(const QString& name);
// Fills the item from the camera; false when nothing could be read.
bool getCameraParamValue(CCameraDevice& device, const updateParamItemPtr& item);
// Whether the optional command feature was found (valid, readable, available).
bool isCommandFeatureSupported(CCameraDevice& device, const QString& name);
bool isCombineImageResult(CCameraDevice& device);
bool isCombineImageOrderedResult(CCameraDevice& device);

}  // namespace DeviceLayer
