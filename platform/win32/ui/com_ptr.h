// Owns one reference of a COM interface. Only the test driver uses COM (WIC, for screenshots);
// the programs load none.
#pragma once

namespace win32::ui {

template <typename T>
class com_ptr {
public:
    com_ptr() = default;
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    ~com_ptr()
    {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // For calls that hand an interface back through a pointer.
    T** put()
    {
        if (p_) p_->Release();
        p_ = nullptr;
        return &p_;
    }

private:
    T* p_ = nullptr;
};

}  // namespace win32::ui
