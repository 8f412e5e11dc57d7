// The line and device pages.
#include "ConnectionFixture.h"

namespace clienttest {
namespace {}  // namespace
}  // namespace clienttest
