// A window (or any object) made when first needed rather than with its owner: nothing
// of it is built, polished or styled before then.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace tavrin {

// get() makes the object through `make` the first time and returns the same one after;
// made() is the object or null when nothing needed it yet. The holder deletes it (at
// its own end or at reset()); an object deleted elsewhere is made anew on the next get().
template <typename T>
class MadeOnUse {
public:
    explicit MadeOnUse(std::function<T*()> make) : m_make(std::move(make)) {}
    MadeOnUse(const MadeOnUse&) = delete;
    MadeOnUse& operator=(const MadeOnUse&) = delete;
    ~MadeOnUse() { reset(); }

    T* get() const
    {
        if (!m_object)
            m_object = m_make();
        return m_object.data();
    }
    T* made() const { return m_object.data(); }
    // Runs `f` on the object if it was made.
    template <typename F>
    void ifMade(F&& f) const
    {
        if (T* object = m_object.data())
            f(object);
    }
    void reset()
    {
        T* object = m_object.data();
        m_object.clear();
        delete object;
    }

private:
    std::function<T*()> m_make;
    mutable QPointer<T> m_object;
};

} // namespace tavrin
