#pragma once

// A small state container: providers are global descriptors, the container
// creates and owns one holder per provider (or per family argument) on first
// use, and disposes auto-dispose holders when their last watcher goes.

#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <stdexcept>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ferrolyn {

class ProviderContainer;
class Ref;

namespace detail {

struct EntryKey {
    const void* id = nullptr;
    QString arg;
    bool operator==(const EntryKey&) const = default;
};

struct EntryKeyHash {
    std::size_t operator()(const EntryKey& k) const noexcept
    {
        return std::hash<const void*>()(k.id) ^ (qHash(k.arg) * 31u);
    }
};

using ErasedFactory = std::function<std::shared_ptr<void>(Ref&, const std::any& arg)>;

template <typename Arg>
QString providerArgKey(const Arg& arg)
{
    using A = std::decay_t<Arg>;
    if constexpr (std::is_same_v<A, QString>) {
        return arg;
    } else if constexpr (std::is_same_v<A, std::string>) {
        return QString::fromStdString(arg);
    } else if constexpr (std::is_enum_v<A>) {
        return QString::number(static_cast<long long>(arg));
    } else if constexpr (std::is_integral_v<A>) {
        return QString::number(arg);
    } else {
        // Other argument types provide `QString toProviderArgKey(const A&)` found by ADL.
        return toProviderArgKey(arg);
    }
}

} // namespace detail

// Replaces the factory of one provider or of a whole family, for tests.
struct ProviderOverride {
    const void* id = nullptr;
    detail::ErasedFactory factory;
};

// Identifies one holder: a plain provider, or one member of a family.
template <typename T>
struct ProviderKey {
    const void* id = nullptr;
    QString arg;
    std::any argValue;
    const char* name = "";
    bool autoDispose = false;
    std::function<std::shared_ptr<T>(Ref&)> create;
};

struct ProviderOptions {
    bool autoDispose = false;
};

template <typename T>
class Provider {
public:
    using Factory = std::function<std::shared_ptr<T>(Ref&)>;

    Provider(const char* name, Factory factory, ProviderOptions options = {})
        : m_name(name), m_factory(std::move(factory)), m_options(options)
    {
    }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    ProviderKey<T> key() const { return {this, QString(), {}, m_name, m_options.autoDispose, m_factory}; }
    operator ProviderKey<T>() const { return key(); }

    const char* name() const { return m_name; }

    ProviderOverride overrideWith(Factory factory) const
    {
        return {this, [f = std::move(factory)](Ref& ref, const std::any&) -> std::shared_ptr<void> {
                    return std::static_pointer_cast<void>(f(ref));
                }};
    }
    ProviderOverride overrideWithValue(std::shared_ptr<T> value) const
    {
        return {this, [value](Ref&, const std::any&) -> std::shared_ptr<void> { return value; }};
    }

private:
    const char* m_name;
    Factory m_factory;
    ProviderOptions m_options;
};

template <typename T, typename Arg>
class ProviderFamily {
public:
    using Factory = std::function<std::shared_ptr<T>(Ref&, const Arg&)>;

    ProviderFamily(const char* name, Factory factory, ProviderOptions options = {})
        : m_name(name), m_factory(std::move(factory)), m_options(options)
    {
    }
    ProviderFamily(const ProviderFamily&) = delete;
    ProviderFamily& operator=(const ProviderFamily&) = delete;

    ProviderKey<T> operator()(const Arg& arg) const
    {
        auto factory = m_factory;
        return {this,
                detail::providerArgKey(arg),
                std::any(arg),
                m_name,
                m_options.autoDispose,
                [factory, arg](Ref& ref) { return factory(ref, arg); }};
    }

    ProviderOverride overrideWith(Factory factory) const
    {
        return {this, [f = std::move(factory)](Ref& ref, const std::any& arg) -> std::shared_ptr<void> {
                    return std::static_pointer_cast<void>(f(ref, std::any_cast<const Arg&>(arg)));
                }};
    }

private:
    const char* m_name;
    Factory m_factory;
    ProviderOptions m_options;
};

// Move-only handle that removes a listener when destroyed.
class ListenerHandle {
public:
    ListenerHandle() = default;
    explicit ListenerHandle(std::function<void()> remove) : m_remove(std::move(remove)) {}
    ListenerHandle(ListenerHandle&& other) noexcept : m_remove(std::exchange(other.m_remove, {})) {}
    ListenerHandle& operator=(ListenerHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_remove = std::exchange(other.m_remove, {});
        }
        return *this;
    }
    ListenerHandle(const ListenerHandle&) = delete;
    ListenerHandle& operator=(const ListenerHandle&) = delete;
    ~ListenerHandle() { reset(); }

    void reset()
    {
        if (m_remove) {
            auto remove = std::exchange(m_remove, {});
            remove();
        }
    }
    bool active() const { return static_cast<bool>(m_remove); }

private:
    std::function<void()> m_remove;
};

// Base of every state holder: `changed` fires after the state value changed.
class NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

// A holder of one immutable state value. `setState` signals only when the new
// value differs from the current one.
template <typename S>
class Notifier : public NotifierBase {
public:
    using State = S;
    using Listener = std::function<void(const S& previous, const S& next)>;

    explicit Notifier(S initial = S{}, QObject* parent = nullptr) : NotifierBase(parent), m_state(std::move(initial)) {}

    const S& state() const { return m_state; }

    // Calls `listener(previous, next)` after every change; with `fireImmediately`
    // it is also called once now with the current value as both arguments.
    [[nodiscard]] ListenerHandle listen(Listener listener, bool fireImmediately = false)
    {
        auto entry = std::make_shared<ListenerEntry>(ListenerEntry{std::move(listener), true});
        m_listeners->push_back(entry);
        if (fireImmediately)
            entry->fn(m_state, m_state);
        std::weak_ptr<std::vector<std::shared_ptr<ListenerEntry>>> weakList = m_listeners;
        return ListenerHandle([weakList, entry] {
            entry->active = false;
            if (auto list = weakList.lock()) {
                std::erase(*list, entry);
            }
        });
    }

protected:
    void setState(S next)
    {
        if (next == m_state)
            return;
        S previous = std::exchange(m_state, std::move(next));
        const auto snapshot = *m_listeners;
        for (const auto& entry : snapshot) {
            if (entry->active)
                entry->fn(previous, m_state);
        }
        Q_EMIT changed();
    }

private:
    struct ListenerEntry {
        Listener fn;
        bool active;
    };
    S m_state;
    std::shared_ptr<std::vector<std::shared_ptr<ListenerEntry>>> m_listeners =
        std::make_shared<std::vector<std::shared_ptr<ListenerEntry>>>();
};

// A notifier whose state anyone holding it may replace.
template <typename S>
class ValueNotifier : public Notifier<S> {
public:
    using Notifier<S>::Notifier;
    void set(S next) { this->setState(std::move(next)); }
};

namespace detail {
struct Entry;
}

// Keeps a holder alive (counts as a watcher) for as long as it exists.
// Access goes through the container, so a holder that was invalidated and
// re-created is picked up; `onInstance` runs for every new instance.
template <typename T>
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription&& other) noexcept { *this = std::move(other); }
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ~ProviderSubscription() { reset(); }

    T& get() const;
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }
    explicit operator bool() const { return m_container != nullptr; }
    void reset();

private:
    friend class ProviderContainer;
    ProviderContainer* m_container = nullptr;
    std::weak_ptr<void> m_containerAlive;
    ProviderKey<T> m_key;
    std::uint64_t m_token = 0;
};

// The handle a factory receives for the holder it builds.
class Ref {
public:
    // Returns the holder of `key`, creating it if needed; the holder being built
    // depends on it: it stays alive while this one lives, and invalidating it
    // disposes this one too.
    template <typename T>
    T& watch(const ProviderKey<T>& key);

    // Returns the holder of `key` without depending on it.
    template <typename T>
    T& read(const ProviderKey<T>& key);

    // Watches a notifier provider and calls `fn(previous, next)` on each change
    // until this holder is disposed.
    template <typename T, typename F>
    void listen(const ProviderKey<T>& key, F&& fn, bool fireImmediately = false);

    template <typename T>
    T& watch(const Provider<T>& p) { return watch(p.key()); }
    template <typename T>
    T& read(const Provider<T>& p) { return read(p.key()); }
    template <typename T, typename F>
    void listen(const Provider<T>& p, F&& fn, bool fireImmediately = false)
    {
        listen(p.key(), std::forward<F>(fn), fireImmediately);
    }
    template <typename T>
    void invalidate(const Provider<T>& p) { invalidate(p.key()); }

    // Runs when this holder is disposed, in reverse order of registration.
    void onDispose(std::function<void()> fn);

    template <typename T>
    void invalidate(const ProviderKey<T>& key);
    void invalidateSelf();

    ProviderContainer& container() const { return *m_container; }

private:
    friend class ProviderContainer;
    Ref(ProviderContainer* container, detail::EntryKey self) : m_container(container), m_self(std::move(self)) {}
    ProviderContainer* m_container;
    detail::EntryKey m_self;
};

namespace detail {
struct Entry {
    EntryKey key;
    const char* name = "";
    bool autoDispose = false;
    std::uint64_t serial = 0;
    std::shared_ptr<void> instance;
    void* raw = nullptr;
    std::vector<EntryKey> dependencies;
    std::unordered_set<EntryKey, EntryKeyHash> dependents;
    std::vector<std::function<void()>> disposers;
    std::unique_ptr<Ref> ref;
};
} // namespace detail

// Thrown when a provider's factory (directly or indirectly) needs itself.
class ProviderCycleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {}, QObject* parent = nullptr);
    ~ProviderContainer() override;

    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    template <typename T>
    T& read(const ProviderKey<T>& key)
    {
        detail::Entry& entry = obtain(key);
        if (entry.autoDispose)
            scheduleDisposeCheck(entry.key);
        return *static_cast<T*>(entry.raw);
    }

    // Keeps the holder alive while the subscription exists.
    template <typename T>
    ProviderSubscription<T> watch(const ProviderKey<T>& key, std::type_identity_t<std::function<void(T&)>> onInstance = {})
    {
        ProviderSubscription<T> sub;
        sub.m_container = this;
        sub.m_containerAlive = m_alive;
        sub.m_key = key;
        sub.m_token = addExternalWatcher(detail::EntryKey{key.id, key.arg},
                                         onInstance ? std::function<void(void*)>([onInstance](void* raw) {
                                             onInstance(*static_cast<T*>(raw));
                                         })
                                                    : std::function<void(void*)>());
        const bool existed = exists(key);
        T& instance = *static_cast<T*>(obtain(key).raw);
        if (existed && onInstance)
            onInstance(instance); // a new holder already told every watcher
        return sub;
    }

    // Disposes the holder and everything that depends on it; the next access
    // creates it again.
    template <typename T>
    void invalidate(const ProviderKey<T>& key)
    {
        dispose(detail::EntryKey{key.id, key.arg});
    }

    // Disposes every holder of the family (see invalidate).
    template <typename T, typename Arg>
    void invalidateAll(const ProviderFamily<T, Arg>& family)
    {
        disposeAllOf(&family);
    }

    template <typename T>
    bool exists(const ProviderKey<T>& key) const
    {
        return m_entries.contains(detail::EntryKey{key.id, key.arg});
    }

    template <typename T>
    T& read(const Provider<T>& p) { return read(p.key()); }
    template <typename T>
    ProviderSubscription<T> watch(const Provider<T>& p, std::type_identity_t<std::function<void(T&)>> onInstance = {})
    {
        return watch(p.key(), std::move(onInstance));
    }
    template <typename T>
    void invalidate(const Provider<T>& p) { invalidate(p.key()); }
    template <typename T>
    bool exists(const Provider<T>& p) const { return exists(p.key()); }

    // Runs pending auto-dispose checks now instead of at the next event-loop turn.
    void flushDisposals();

    std::size_t holderCount() const { return m_entries.size(); }

private:
    friend class Ref;
    template <typename T>
    friend class ProviderSubscription;

    template <typename T>
    detail::Entry& obtain(const ProviderKey<T>& key)
    {
        detail::EntryKey ek{key.id, key.arg};
        if (auto it = m_entries.find(ek); it != m_entries.end()) {
            if (!it->second->raw)
                throw ProviderCycleError(std::string("provider depends on itself: ") + key.name);
            return *it->second;
        }
        // Plain function pointers rather than a std::function: nothing per T
        // beyond these two small functions is compiled where a provider is read.
        return create(ek, key.name, key.autoDispose, key.argValue, &key,
                      [](const void* k, Ref& ref) -> std::shared_ptr<void> {
                          return static_cast<const ProviderKey<T>*>(k)->create(ref);
                      },
                      [](const std::shared_ptr<void>& p) -> void* { return static_cast<T*>(p.get()); });
    }

    // `defaultFactory(factoryKey, ref)` builds the instance unless an override replaces it.
    detail::Entry& create(const detail::EntryKey& key, const char* name, bool autoDispose, const std::any& arg,
                          const void* factoryKey, std::shared_ptr<void> (*defaultFactory)(const void*, Ref&),
                          void* (*toRaw)(const std::shared_ptr<void>&));
    void addDependency(const detail::EntryKey& dependent, const detail::EntryKey& dependency);
    void dispose(detail::EntryKey key);
    void disposeAllOf(const void* id);
    void scheduleDisposeCheck(const detail::EntryKey& key);
    bool hasWatchers(const detail::Entry& entry) const;
    std::uint64_t addExternalWatcher(const detail::EntryKey& key, std::function<void(void*)> onInstance);
    void removeExternalWatcher(const detail::EntryKey& key, std::uint64_t token);
    detail::Entry* find(const detail::EntryKey& key);

    struct ExternalWatcher {
        std::uint64_t token;
        std::function<void(void*)> onInstance;
    };

    std::unordered_map<const void*, detail::ErasedFactory> m_overrides;
    std::unordered_map<detail::EntryKey, std::unique_ptr<detail::Entry>, detail::EntryKeyHash> m_entries;
    std::unordered_map<detail::EntryKey, std::vector<ExternalWatcher>, detail::EntryKeyHash> m_external;
    std::unordered_set<detail::EntryKey, detail::EntryKeyHash> m_creating;
    std::unordered_set<detail::EntryKey, detail::EntryKeyHash> m_pendingDisposal;
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
    bool m_flushScheduled = false;
    bool m_destroying = false;
    std::uint64_t m_nextSerial = 1;
    std::uint64_t m_nextToken = 1;
};


template <typename T>
T& Ref::watch(const ProviderKey<T>& key)
{
    T& instance = *static_cast<T*>(m_container->obtain(key).raw);
    m_container->addDependency(m_self, detail::EntryKey{key.id, key.arg});
    return instance;
}

template <typename T>
T& Ref::read(const ProviderKey<T>& key)
{
    return m_container->read(key);
}

template <typename T, typename F>
void Ref::listen(const ProviderKey<T>& key, F&& fn, bool fireImmediately)
{
    T& notifier = watch(key);
    auto handle = std::make_shared<ListenerHandle>(notifier.listen(std::forward<F>(fn), fireImmediately));
    onDispose([handle] { handle->reset(); });
}

template <typename T>
void Ref::invalidate(const ProviderKey<T>& key)
{
    m_container->invalidate(key);
}

template <typename T>
ProviderSubscription<T>& ProviderSubscription<T>::operator=(ProviderSubscription&& other) noexcept
{
    if (this != &other) {
        reset();
        m_container = std::exchange(other.m_container, nullptr);
        m_containerAlive = std::move(other.m_containerAlive);
        m_key = std::move(other.m_key);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

template <typename T>
T& ProviderSubscription<T>::get() const
{
    return *static_cast<T*>(m_container->obtain(m_key).raw);
}

template <typename T>
void ProviderSubscription<T>::reset()
{
    if (m_container) {
        auto* container = std::exchange(m_container, nullptr);
        if (m_containerAlive.expired())
            return;
        container->removeExternalWatcher(detail::EntryKey{m_key.id, m_key.arg}, m_token);
    }
}

} // namespace ferrolyn
