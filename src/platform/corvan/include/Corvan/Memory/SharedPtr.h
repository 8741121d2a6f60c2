// Reference-counted pointers of the SDK's interfaces.
#pragma once

#include <memory>

namespace Corvan {
namespace Memory {

template <typename T> using TSharedPtr = std::shared_ptr<T>;
template <typename T> using TWeakPtr = std::weak_ptr<T>;
template <typename T> using TEnableSharedFromThis = std::enable_shared_from_this<T>;

} // namespace Memory
} // namespace Corvan
