// The store a --store spec names.

#include "server/Store.h"

namespace bowlful::server {

std::unique_ptr<Store> openSqliteStore(const std::string& path);
std::unique_ptr<Store> openPostgresStore(const std::string& uri);

std::unique_ptr<Store> openStore(const std::string& spec) {
    if (spec.rfind("sqlite:", 0) == 0 && spec.size() > 7) return openSqliteStore(spec.substr(7));
    if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0) return openPostgresStore(spec);
    throw StoreError("--store takes sqlite:PATH or postgresql://…, not \"" + spec + "\"");
}

std::string describeStore(const std::string& spec) {
    if (spec.rfind("sqlite:", 0) == 0) return spec;
    // postgresql://user:password@host/db: the password stays out of the log.
    auto at = spec.find('@');
    auto scheme = spec.find("://");
    if (at == std::string::npos || scheme == std::string::npos) return spec;
    auto colon = spec.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) return spec.substr(0, colon) + ":***" + spec.substr(at);
    return spec;
}

}  // namespace bowlful::server
