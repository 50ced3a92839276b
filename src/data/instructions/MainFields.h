#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The fields of the instruction table Main, in the order of the table (the
// row identity ID aside), with the names the user sees: every list of them in
// the program is made from this one.
namespace MainFields {

inline constexpr int kCount = 8;
inline constexpr const char *kNames[kCount] = {"FORMAT",        "CMD_TYPE",         "NAME",
                                               "FUNCTION",      "OPERATOR_CONTENT", "BYTE_NUMBER",
                                               "MACHINE_CYCLE", "USE_DIRECTION"};
inline constexpr const char16_t *kTitles[kCount] = {u"指令格式",   u"所属类别", u"指令名称",
                                                    u"指令功能",   u"操作内容", u"字节数",
                                                    u"机器周期数", u"使用说明"};

// Positions in the table's order.
inline constexpr int kFormat = 0;
inline constexpr int kCmdType = 1;
inline constexpr int kName = 2;
inline constexpr int kFunction = 3;
inline constexpr int kOperatorContent = 4;
inline constexpr int kByteNumber = 5;
inline constexpr int kMachineCycle = 6;
inline constexpr int kUseDirection = 7;

inline QString title(int field)
{
    return QString::fromUtf16(kTitles[field]);
}

inline QHash<QString, QString> displayNames()
{
    QHash<QString, QString> names;
    for (int i = 0; i < kCount; ++i)
        names.insert(QLatin1String(kNames[i]), title(i));
    return names;
}

// The names joined by separator, each followed by suffix: "FORMAT=?, CMD_TYPE=?, …".
inline QByteArray joined(const char *separator, const char *suffix = "")
{
    QByteArray text;
    for (int i = 0; i < kCount; ++i) {
        if (i)
            text += separator;
        text += kNames[i];
        text += suffix;
    }
    return text;
}

} // namespace MainFields
