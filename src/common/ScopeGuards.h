// Scope guards over a pointer *variable*: at scope exit they release whatever the variable then holds,
// unless the guard was released or the owner set the variable to null. New code prefers std::unique_ptr;
// these serve the places where ownership is handed over through the variable itself.
#pragma once

#include <cstdio>
#include <cstdlib>

template <typename T>
class TScopeDelete {
public:
    explicit TScopeDelete(T*& variable) : m_variable(&variable) {}
    TScopeDelete(const TScopeDelete&) = delete;
    TScopeDelete& operator=(const TScopeDelete&) = delete;
    virtual ~TScopeDelete()
    {
        if (!m_released && *m_variable) {
            Free(*m_variable);
            *m_variable = nullptr;
        }
    }
    void Release() { m_released = true; }

protected:
    // Called through a function pointer set by the derived guards, so the destructor frees the right way.
    using Deleter = void (*)(T*);
    TScopeDelete(T*& variable, Deleter deleter) : m_variable(&variable), m_deleter(deleter) {}

private:
    void Free(T* p) { m_deleter ? m_deleter(p) : delete p; }
    T** m_variable;
    bool m_released = false;
    Deleter m_deleter = nullptr;
};

template <typename T>
class TScopeDeleteA : public TScopeDelete<T> {
public:
    explicit TScopeDeleteA(T*& variable) : TScopeDelete<T>(variable, [](T* p) { delete[] p; }) {}
};

template <typename T>
class TScopeFree : public TScopeDelete<T> {
public:
    explicit TScopeFree(T*& variable) : TScopeDelete<T>(variable, [](T* p) { std::free(p); }) {}
};

class TScopeClose {
public:
    explicit TScopeClose(FILE*& variable) : m_variable(&variable) {}
    TScopeClose(const TScopeClose&) = delete;
    TScopeClose& operator=(const TScopeClose&) = delete;
    virtual ~TScopeClose()
    {
        if (!m_released && *m_variable) {
            std::fclose(*m_variable);
            *m_variable = nullptr;
        }
    }
    void Release() { m_released = true; }

private:
    FILE** m_variable;
    bool m_released = false;
};
