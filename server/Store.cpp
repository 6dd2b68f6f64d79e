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

std::string schema(const std::string& wideInteger, const std::string& flag) {
    const std::string I = wideInteger;
    return "CREATE TABLE IF NOT EXISTS players (\n"
           "  id TEXT PRIMARY KEY, save TEXT NOT NULL, recovery_hash TEXT UNIQUE,\n"
           "  created_at " + I + " NOT NULL, updated_at " + I + " NOT NULL);\n"
           "CREATE TABLE IF NOT EXISTS devices (\n"
           "  id TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),\n"
           "  secret_hash TEXT NOT NULL UNIQUE, created_at " + I + " NOT NULL, last_sync_at " + I + " NOT NULL);\n"
           "CREATE INDEX IF NOT EXISTS devices_player ON devices(player);\n"
           "CREATE TABLE IF NOT EXISTS pairing_codes (\n"
           "  name TEXT PRIMARY KEY, player TEXT NOT NULL UNIQUE, check_hash TEXT NOT NULL,\n"
           "  expires_at " + I + " NOT NULL, wrong_tries INTEGER NOT NULL, used " + flag + " NOT NULL);\n"
           "CREATE TABLE IF NOT EXISTS address_failures (\n"
           "  address TEXT PRIMARY KEY, window_start " + I + " NOT NULL, count INTEGER NOT NULL);\n";
}

}  // namespace bowlful::server
