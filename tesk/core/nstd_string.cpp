// Out-of-line parts of the engine string: the one instantiation for char and stream output.
#include "tesk/core/nstd_string.h"

#include <ostream>

namespace nstd {

template class basic_string<char>;

std::ostream& WriteToStream(std::ostream& stream, const string& s)
{
    return stream.write(s.data(), static_cast<std::streamsize>(s.size()));
}

std::ostream& operator<<(std::ostream& stream, const string& s)
{
    return WriteToStream(stream, s);
}

} // namespace nstd
