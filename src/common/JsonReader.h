// JSON text (camera frames, camera events, description and settings files) into
// Qt's JSON values. Used in place of QJsonDocument::fromJson, which in Qt 5.15
// loses the containers of repeated keys ({"a":{},"a":{}}) on every parse.
// Accepts what that parser accepts: an object or array at the top, an optional
// UTF-8 byte-order mark, raw control characters inside strings, escapes as
// UTF-16 code units; numbers without fraction or exponent that fit 64 bits are
// integers (beyond 2^53 with a double's precision, which is all Qt's containers
// keep of a value built outside that parser); a repeated key keeps its last value; unknown escapes and numbers
// such as "1." or ".5" are taken as that parser takes them. Nesting is bounded, so outside
// text cannot exhaust the stack here or when the values are destroyed.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace tavrin {

// Objects and arrays inside one another, the top level counting as 1.
constexpr int kJsonMaxDepth = 256;

// The document of `text`; on failure an empty document, with the error and its
// offset in `error`.
QJsonDocument parseJson(const QByteArray& text, QJsonParseError* error = nullptr, int maxDepth = kJsonMaxDepth);

class JsonTree;
class JsonTreeBuilder;

namespace detail {
struct JsonNode {
    uint8_t type = 0;      // JsonRef::Type
    bool inSource = false; // a string: its bytes are in the source text, else decoded apart
    uint32_t size = 0;     // bytes of a string, items of an array, members of an object
    union {
        int64_t i;
        double d;
        uint64_t at; // first byte of a string; first node of an array's items or an object's keys and values
    };
    JsonNode() : i(0) {}
};

// A growing array of plain values, grown with realloc: a large one is remapped in
// place of a copy, so that growing it never holds it twice.
template <typename T>
class PodArray {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");

public:
    PodArray() = default;
    PodArray(const PodArray& o) { append(o.begin(), o.end()); }
    PodArray(PodArray&& o) noexcept { swap(o); }
    PodArray& operator=(PodArray o) noexcept
    {
        swap(o);
        return *this;
    }
    ~PodArray() { std::free(m_data); }
    void swap(PodArray& o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
    }

    size_t size() const { return m_size; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    void push_back(const T& v)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = v;
    }
    // Values of another array.
    void append(const T* first, const T* last)
    {
        const size_t n = size_t(last - first);
        if (n == 0)
            return;
        if (m_size + n > m_capacity)
            grow(m_size + n);
        std::memcpy(static_cast<void*>(m_data + m_size), first, n * sizeof(T));
        m_size += n;
    }
    void truncate(size_t n) { m_size = std::min(n, m_size); }
    void reserve(size_t n)
    {
        if (n > m_capacity)
            resize(n);
    }
    void clear()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

private:
    void grow(size_t least) { resize(std::max<size_t>({least, 2 * m_capacity, 16})); }
    void resize(size_t capacity)
    {
        if (capacity > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        void* p = std::realloc(static_cast<void*>(m_data), capacity * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        m_data = static_cast<T*>(p);
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
} // namespace detail

// A value inside a JsonTree, read as a QJsonValue reads: a missing member or an
// item past the end is undefined, a number of another type reads as 0, a text of
// another type as empty. Valid while its tree lives.
class JsonRef {
public:
    enum Type : uint8_t { Undefined, Null, Bool, Integer, Double, String, Array, Object };

    JsonRef() = default;
    Type type() const;
    bool isUndefined() const { return type() == Undefined; }
    bool isNull() const { return type() == Null; }
    bool isBool() const { return type() == Bool; }
    bool isDouble() const { return type() == Integer || type() == Double; } // any number, as in Qt
    bool isString() const { return type() == String; }
    bool isArray() const { return type() == Array; }
    bool isObject() const { return type() == Object; }

    bool toBool(bool otherwise = false) const;
    double toDouble(double otherwise = 0) const;
    // The text of a string (UTF-8); empty for any other value.
    std::string toStdString() const;
    // Points into the tree: no copy.
    const char* textData() const;
    int textSize() const;
    bool textEquals(const char* ascii) const;

    // This value if it is an array (object), else undefined: sizes and items then read
    // as those of an empty one.
    JsonRef toArray() const { return isArray() ? *this : JsonRef(); }
    JsonRef toObject() const { return isObject() ? *this : JsonRef(); }
    // Items of an array, members of an object.
    int size() const;
    JsonRef at(int i) const;                // array item
    JsonRef value(const char* key) const;   // object member by key (ASCII)
    bool contains(const char* key) const { return !value(key).isUndefined(); }
    // Members in key order (the order a QJsonObject iterates in).
    JsonRef keyAt(int i) const;    // the key, a string
    JsonRef memberAt(int i) const; // its value

    // As Qt's value (for the parts a caller keeps as such).
    QJsonValue toQt() const;

private:
    friend class JsonTree;
    using Node = detail::JsonNode;
    JsonRef(const JsonTree* tree, const Node* node) : m_tree(tree), m_node(node) {}
    const JsonTree* m_tree = nullptr;
    const Node* m_node = nullptr;
};

// A read-only tree of a document, read with the same syntax, bounds and errors as
// parseJson: for a loader that walks a large document once, without building Qt's
// values. Strings are kept as UTF-8 (an unpaired surrogate escape as '?', as
// QString::toUtf8 gives it); members in the order and with the last of repeated keys
// that a QJsonObject keeps.
class JsonTree {
public:
    // False (with the error and its offset) when `text` is not a document; the tree is
    // then empty.
    bool parse(const QByteArray& text, QJsonParseError* error = nullptr, int maxDepth = kJsonMaxDepth);
    // The top object or array; undefined when nothing was read.
    JsonRef root() const;

private:
    friend class JsonRef;
    friend class JsonTreeBuilder;
    using Node = detail::JsonNode;
    QByteArray m_source;
    std::string m_text;      // strings with escapes, decoded
    detail::PodArray<Node> m_nodes; // items of a container in a row; members as key, value, key, value...
    Node m_root;
};

inline JsonRef::Type JsonRef::type() const
{
    return m_node ? Type(m_node->type) : Undefined;
}

inline const char* JsonRef::textData() const
{
    if (type() != String)
        return "";
    return m_node->inSource ? m_tree->m_source.constData() + m_node->at : m_tree->m_text.data() + m_node->at;
}

inline int JsonRef::textSize() const
{
    return type() == String ? int(m_node->size) : 0;
}

inline int JsonRef::size() const
{
    return type() == Array || type() == Object ? int(m_node->size) : 0;
}

inline JsonRef JsonRef::at(int i) const
{
    if (type() != Array || i < 0 || uint32_t(i) >= m_node->size)
        return JsonRef();
    return JsonRef(m_tree, &m_tree->m_nodes[m_node->at + uint64_t(i)]);
}

inline JsonRef JsonRef::keyAt(int i) const
{
    if (type() != Object || i < 0 || uint32_t(i) >= m_node->size)
        return JsonRef();
    return JsonRef(m_tree, &m_tree->m_nodes[m_node->at + 2 * uint64_t(i)]);
}

inline JsonRef JsonRef::memberAt(int i) const
{
    if (type() != Object || i < 0 || uint32_t(i) >= m_node->size)
        return JsonRef();
    return JsonRef(m_tree, &m_tree->m_nodes[m_node->at + 2 * uint64_t(i) + 1]);
}

} // namespace tavrin
