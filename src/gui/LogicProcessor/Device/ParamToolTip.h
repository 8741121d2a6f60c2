// The parameter tool tip of an enumeration feature, with the entry display names
// the connected camera gives.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class CCameraDevice;
namespace Corvan { namespace GenICam { class CInternalParameterNode; struct SEnumEntry; } }
// HTML tool tip of an enumeration feature and its entries; camera texts are escaped.
void paramNodeToolTip(const std::shared_ptr<CCameraDevice>& device, const Corvan::GenICam::CInternalParameterNode& node,
                      const std::vector<Corvan::GenICam::SEnumEntry>& entries, QString& out);
