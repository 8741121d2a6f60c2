// The polled-value handle without the value's definition.
#pragma once

#include <memory>

struct updateParamItem;
using updateParamItemPtr = std::shared_ptr<updateParamItem>;
