#pragma once

// An owned COM interface pointer: released on every path.

#include <windows.h>

namespace ferrolyn::win32 {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** out()
    {
        reset();
        return &m_ptr;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    T* operator->() const { return m_ptr; }
    T* get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    void reset()
    {
        if (m_ptr)
            m_ptr->Release();
        m_ptr = nullptr;
    }

private:
    T* m_ptr = nullptr;
};

} // namespace ferrolyn::win32
