// Free helper functions shared by the windows of Tavrin.
#pragma once

#include "QtHybridFrame.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>

// GigE filter driver: 0 accepted version, 1 version unreadable (not installed), 2 other version.
int CheckDriverVersion();
// The camera SDK layer answers the driver version here; without a query the
// driver counts as not installed.
using DriverVersionQuery = std::function<bool(std::string& version)>;
void setDriverVersionQuery(DriverVersionQuery query);
// Start-up on a platform without a GigE filter driver: the query answers the accepted version.
void installAcceptedDriverVersionQuery();
// Version-resource string of a file; there are no version resources on this platform.
bool fileVersionString(const std::string& key, const std::string& path, std::string& out);
// 0 done, 1 failed, 2 (un)installer missing.
int installGigEDriver();
int uninstallGigEDriver();

// Validation of a new camera IP configuration: 0 valid, 1 to 11 the first problem found.
int checkIpSettings(std::string adapterIp, std::string adapterMask, std::string adapterGateway,
                    std::string newIp, std::string newMask, std::string newGateway);
bool isValidIpAddress(const std::string& text);
uint32_t stdStringToIp(const std::string& text);
std::string ipToStdString(uint32_t address);

QString md5Hex(const QString& text);
bool copyDirectory(const QDir& source, const QDir& target);

// The frame's converted image as a QImage (grey or 24-bit colour); a null image
// when the frame is null, holds no converted image or its size does not add up.
QImage frameToImage(CQtHybridFramePtr frame);

int deviceItemType(int interfaceKind, bool groupRow);
bool isDeviceItemType(int itemType);
bool isGroupItemType(int itemType);

QString boolText(bool value);
QString nameSpaceText(int nameSpace);
QString visibilityText(int visibility);
QString lastSdkErrorText();

void splitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& out);
