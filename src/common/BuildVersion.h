#pragma once

namespace sorvane::BuildVersion {

// The project's version ("0.1.0") and the commit it was built from (`git describe`, "unknown"
// outside a repository), both set at build time.
const char* version();
const char* commit();

} // namespace sorvane::BuildVersion
