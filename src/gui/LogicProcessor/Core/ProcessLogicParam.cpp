/*
 * Builds event payload records and returns them as shared pointers to the base type. Text is
 * converted to UTF-8 and assigned with its byte count; the record's maxLength stays 0.
 */
#include "LogicProcessor/Core/ProcessLogicParam.h"

#include <QByteArray>

Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam> makeCommandParam()
{
    return Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam>(new Corvan::Logic::CommandParam);
}

Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam> makeStringParam(const QString& text)
{
    auto* param = new Corvan::Logic::StringParam;
    const QByteArray utf8 = text.toUtf8();
    param->value.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    return Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam>(param);
}
