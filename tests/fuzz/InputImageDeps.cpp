// The one function of the camera device the image-input files use (the record
// file's name), as the device layer defines it.
#include "LogicProcessor/Device/CameraDevice.h"
#include "SafeFileName.h"

QString CCameraDevice::toFileNameComponent(const QString& cameraText)
{
    return tavrin::safeFileName(cameraText, QStringLiteral("camera"));
}
