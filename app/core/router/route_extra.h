#pragma once

// The value a navigation hands to the page it opens (the route's "extra").
//
// The router only needs to know which of a few kinds a value is; the types
// belong to their features. A feature tells the router the kind of its type
// by specialising RouteExtraKindOf next to the type:
//
//   template <> struct ferrolyn::RouteExtraKindOf<PickedBomFile> {
//       static constexpr RouteExtraKind value = RouteExtraKind::pickedBomFile;
//   };

#include <any>
#include <utility>

namespace ferrolyn {

enum class RouteExtraKind {
    none,
    other,
    onboardingBackNavigation,
    onboardingFormData,
    pickedBomFile,
    bomResumeRequest,
};

template <typename T>
struct RouteExtraKindOf {
    static constexpr RouteExtraKind value = RouteExtraKind::other;
};

class RouteExtra {
public:
    RouteExtra() = default;

    template <typename T>
    static RouteExtra of(T value)
    {
        RouteExtra extra;
        extra.m_kind = RouteExtraKindOf<T>::value;
        extra.m_value = std::move(value);
        return extra;
    }

    bool isNone() const { return m_kind == RouteExtraKind::none; }
    RouteExtraKind kind() const { return m_kind; }
    const std::any& value() const { return m_value; }

    // The value when it holds a T, else nullptr.
    template <typename T>
    const T* get() const
    {
        return std::any_cast<T>(&m_value);
    }

private:
    RouteExtraKind m_kind = RouteExtraKind::none;
    std::any m_value;
};

} // namespace ferrolyn
