// Where each noise-reduction field lies, in the record's own words: the
// member path of its storage unit (from the shared record description) and,
// for a field packed with others into one unit, its bits. Shown beside the
// field's friendly name, so that one field has one name everywhere: the
// record's path.
#include <string>
#include <type_traits>

#include "readings.h"
#include "record_fields.h"
#include "tuning/nrx_fields.h"

namespace sim {
namespace {

// Appends the member path of the byte at `offset` inside a T.
template <typename T> void path_at(std::size_t offset, std::string &path)
{
    if constexpr (std::is_array_v<T>) {
        using Element = std::remove_extent_t<T>;
        const std::size_t index = offset / sizeof(Element);
        path += '[';
        path += std::to_string(index);
        path += ']';
        path_at<Element>(offset - index * sizeof(Element), path);
    } else if constexpr (!std::is_arithmetic_v<T> && !std::is_enum_v<T>) {
        bool found = false;
        records::Fields<T>::visit([&]<typename C, typename M>(const char *name, M C::*, std::size_t at) {
            if (found || offset < at || offset >= at + sizeof(M))
                return;
            found = true;
            if (!path.empty())
                path += '.';
            path += name != nullptr ? name : "(reserved)";
            path_at<M>(offset - at, path);
        });
    }
}

}  // namespace

std::string nrx_record_path(int index)
{
    const isp::tuning::NrxField &f = isp::tuning::kNrxFields[static_cast<std::size_t>(index)];
    std::string path;
    path_at<VPSS_GRP_NRX_PARAM_S>(f.offset, path);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a literal plus a temporary string.
    if (f.width == 1) {
        path += " bit ";
        path += std::to_string(f.bit);
    } else if (f.width < f.unit * 8) {
        path += " bits ";
        path += std::to_string(f.bit);
        path += '-';
        path += std::to_string(f.bit + f.width - 1);
    }
    if (f.count > 1) {
        path += " (and the next ";
        path += std::to_string(f.count - 1);
        path += ')';
    }
    return path;
}

}  // namespace sim
