// Export tables by element type: QT_TYPED_TABLE(name, Row, ROWS) defines
// name<T>(), the rows ROWS(float, 32f) for float and ROWS(double, 64f) for
// double; qt::rowNamed finds a row of a table by its name.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#define QT_TYPED_TABLE(name, Row, ROWS)                           \
    template <class T>                                            \
    const std::vector<Row>& name();                               \
    template <>                                                   \
    const std::vector<Row>& name<float>() {                       \
        static const std::vector<Row> v = {ROWS(float, 32f)};     \
        return v;                                                 \
    }                                                             \
    template <>                                                   \
    const std::vector<Row>& name<double>() {                      \
        static const std::vector<Row> v = {ROWS(double, 64f)};    \
        return v;                                                 \
    }

namespace qt {

template <class Row>
const Row& rowNamed(const std::vector<Row>& table, const std::string& name) {
    for (const Row& x : table)
        if (x.name == name) return x;
    throw std::runtime_error(name);
}

}  // namespace qt
