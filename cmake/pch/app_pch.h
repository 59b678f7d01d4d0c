// Outside headers that nearly every unit of the app includes, compiled once
// per build tree. Only headers from outside the project belong here: a
// project header in this list would rebuild everything when it changes.
#pragma once

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <QCoroTask>

#include <nlohmann/json.hpp>

// Never called: makes the precompiled header hold the JSON type's class and
// the members nearly every unit uses, instantiated once (clang instantiates
// a header's templates when it precompiles it) instead of in every unit.
namespace ferrolyn_pch_detail {
inline void instantiateJsonMembers(nlohmann::ordered_json& j, const std::string& s)
{
    using J = nlohmann::ordered_json;
    J o = J::object();
    J a = J::array();
    J list = {{"k", s}, {"n", 1}, {"d", 1.5}, {"b", true}};
    o["k"] = s;
    o[s] = j;
    a.push_back(o);
    a.push_back(std::move(list));
    (void)j.contains("k");
    (void)j.contains(s);
    (void)j.find("k");
    (void)j.value("k", s);
    (void)j.get<std::string>();
    (void)j.get<double>();
    (void)j.get<bool>();
    (void)j.get<int>();
    (void)j.at("k");
    (void)(j == o);
    (void)(j < o);
    for (const auto& item : j.items())
        (void)item.key();
    for (const auto& v : j)
        (void)v.is_string();
    j = J(s);
}
} // namespace ferrolyn_pch_detail
