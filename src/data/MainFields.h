#pragma once

#include <QHash>
#include <QString>

// The fields of the instruction table Main, with the names the user sees.
namespace MainFields {

// Detail box i (txtOperator(i)) shows field kByBox[i].
inline constexpr const char *kByBox[8] = {"FORMAT",        "CMD_TYPE",         "NAME",
                                          "FUNCTION",      "OPERATOR_CONTENT", "BYTE_NUMBER",
                                          "MACHINE_CYCLE", "USE_DIRECTION"};

inline QHash<QString, QString> displayNames()
{
    return {{"FORMAT", QStringLiteral("指令格式")},
            {"CMD_TYPE", QStringLiteral("所属类别")},
            {"NAME", QStringLiteral("指令名称")},
            {"FUNCTION", QStringLiteral("指令功能")},
            {"OPERATOR_CONTENT", QStringLiteral("操作内容")},
            {"BYTE_NUMBER", QStringLiteral("字节数")},
            {"MACHINE_CYCLE", QStringLiteral("机器周期数")},
            {"USE_DIRECTION", QStringLiteral("使用说明")}};
}

} // namespace MainFields
