#include "core/providers/provider.h"

#include <QTimer>

#include <algorithm>

namespace ferrolyn {

void Ref::onDispose(std::function<void()> fn)
{
    if (auto* entry = m_container->find(m_self))
        entry->disposers.push_back(std::move(fn));
}

void Ref::invalidateSelf()
{
    // Deferred: the holder may be running code of its own right now.
    auto key = m_self;
    QPointer<ProviderContainer> container(m_container);
    QTimer::singleShot(0, m_container, [container, key] {
        if (container)
            container->dispose(key);
    });
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, QObject* parent) : QObject(parent)
{
    for (auto& o : overrides)
        m_overrides[o.id] = std::move(o.factory);
}

ProviderContainer::~ProviderContainer()
{
    m_destroying = true;
    // Newest first, so a holder goes before the holders it was built from.
    while (!m_entries.empty()) {
        auto newest = std::max_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a.second->serial < b.second->serial;
        });
        dispose(newest->first);
    }
    m_alive.reset();
}

detail::Entry* ProviderContainer::find(const detail::EntryKey& key)
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.get();
}

detail::Entry& ProviderContainer::create(const detail::EntryKey& key, const char* name, bool autoDispose,
                                         const std::any& arg, const void* factoryKey,
                                         std::shared_ptr<void> (*defaultFactory)(const void*, Ref&),
                                         void* (*toRaw)(const std::shared_ptr<void>&))
{
    if (m_destroying)
        throw std::logic_error(std::string("provider read while the container is being destroyed: ") + name);
    if (m_creating.contains(key))
        throw ProviderCycleError(std::string("provider depends on itself: ") + name);
    m_creating.insert(key);

    auto entry = std::make_unique<detail::Entry>();
    entry->key = key;
    entry->name = name;
    entry->autoDispose = autoDispose;
    entry->ref = std::unique_ptr<Ref>(new Ref(this, key));
    detail::Entry* raw = entry.get();
    m_entries.emplace(key, std::move(entry));

    try {
        std::shared_ptr<void> instance;
        if (auto o = m_overrides.find(key.id); o != m_overrides.end())
            instance = o->second(*raw->ref, arg);
        else
            instance = defaultFactory(factoryKey, *raw->ref);
        if (!instance)
            throw std::logic_error(std::string("provider factory returned nothing: ") + name);
        raw->instance = std::move(instance);
        raw->raw = toRaw(raw->instance);
        raw->serial = m_nextSerial++;
    } catch (...) {
        m_creating.erase(key);
        dispose(key);
        throw;
    }
    m_creating.erase(key);

    if (auto w = m_external.find(key); w != m_external.end()) {
        const auto watchers = w->second;
        for (const auto& watcher : watchers) {
            if (watcher.onInstance)
                watcher.onInstance(raw->raw);
        }
    }
    return *raw;
}

void ProviderContainer::addDependency(const detail::EntryKey& dependent, const detail::EntryKey& dependency)
{
    auto* owner = find(dependent);
    auto* dep = find(dependency);
    if (!owner || !dep || dependent == dependency)
        return;
    if (std::find(owner->dependencies.begin(), owner->dependencies.end(), dependency) != owner->dependencies.end())
        return;
    owner->dependencies.push_back(dependency);
    dep->dependents.insert(dependent);
}

bool ProviderContainer::hasWatchers(const detail::Entry& entry) const
{
    if (!entry.dependents.empty())
        return true;
    auto it = m_external.find(entry.key);
    return it != m_external.end() && !it->second.empty();
}

void ProviderContainer::dispose(detail::EntryKey key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    std::unique_ptr<detail::Entry> entry = std::move(it->second);
    m_entries.erase(it);
    m_pendingDisposal.erase(key);

    // Whatever was built from this holder goes with it.
    const auto dependents = entry->dependents;
    for (const auto& d : dependents)
        dispose(d);

    for (auto d = entry->disposers.rbegin(); d != entry->disposers.rend(); ++d) {
        try {
            (*d)();
        } catch (...) {
        }
    }
    entry->disposers.clear();

    for (const auto& depKey : entry->dependencies) {
        if (auto* dep = find(depKey)) {
            dep->dependents.erase(key);
            if (dep->autoDispose && !hasWatchers(*dep))
                scheduleDisposeCheck(depKey);
        }
    }
    entry->instance.reset();
}

void ProviderContainer::disposeAllOf(const void* id)
{
    std::vector<detail::EntryKey> keys;
    for (const auto& [key, entry] : m_entries)
        if (key.id == id)
            keys.push_back(key);
    for (const auto& key : keys)
        dispose(key);
}

void ProviderContainer::scheduleDisposeCheck(const detail::EntryKey& key)
{
    if (m_destroying)
        return;
    m_pendingDisposal.insert(key);
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, [this] { flushDisposals(); });
}

void ProviderContainer::flushDisposals()
{
    m_flushScheduled = false;
    // Disposing may release further holders; repeat until nothing is pending.
    while (!m_pendingDisposal.empty()) {
        auto pending = std::move(m_pendingDisposal);
        m_pendingDisposal.clear();
        for (const auto& key : pending) {
            auto* entry = find(key);
            if (entry && entry->autoDispose && !hasWatchers(*entry) && !m_creating.contains(key))
                dispose(key);
        }
    }
}

std::uint64_t ProviderContainer::addExternalWatcher(const detail::EntryKey& key, std::function<void(void*)> onInstance)
{
    const auto token = m_nextToken++;
    m_external[key].push_back({token, std::move(onInstance)});
    return token;
}

void ProviderContainer::removeExternalWatcher(const detail::EntryKey& key, std::uint64_t token)
{
    auto it = m_external.find(key);
    if (it == m_external.end())
        return;
    std::erase_if(it->second, [token](const ExternalWatcher& w) { return w.token == token; });
    if (it->second.empty()) {
        m_external.erase(it);
        if (auto* entry = find(key); entry && entry->autoDispose && !hasWatchers(*entry))
            scheduleDisposeCheck(key);
    }
}

} // namespace ferrolyn
