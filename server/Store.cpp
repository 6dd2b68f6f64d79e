// The store a --store address names: a SQLite file or a PostgreSQL server.

#include "server/Store.h"

namespace bowlful::server {

std::unique_ptr<Store> openSqliteStore(const std::string& path);
std::unique_ptr<Store> openPostgresStore(const std::string& uri);

std::unique_ptr<Store> openStore(const std::string& address) {
    if (address.rfind("sqlite:", 0) == 0 && address.size() > 7) return openSqliteStore(address.substr(7));
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) return openPostgresStore(address);
    throw StoreError("--store takes sqlite:PATH or postgresql://…, not \"" + address + "\"");
}

std::string describeStore(const std::string& address) {
    if (address.rfind("sqlite:", 0) == 0) return address;
    // postgresql://user:password@host/db: the password stays out of the log.
    auto at = address.find('@');
    auto scheme = address.find("://");
    if (at == std::string::npos || scheme == std::string::npos) return address;
    auto colon = address.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) return address.substr(0, colon) + ":***" + address.substr(at);
    return address;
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
           "CREATE TABLE IF NOT EXISTS results (\n"
           "  player TEXT NOT NULL REFERENCES players(id), date TEXT NOT NULL, moves INTEGER NOT NULL,\n"
           "  hints " + flag + " NOT NULL, extra_bowl " + flag + " NOT NULL, moves_text TEXT NOT NULL,\n"
           "  created_at " + I + " NOT NULL, PRIMARY KEY (player, date));\n"
           "CREATE INDEX IF NOT EXISTS results_date ON results(date);\n"
           "CREATE TABLE IF NOT EXISTS address_failures (\n"
           "  address TEXT PRIMARY KEY, window_start " + I + " NOT NULL, count INTEGER NOT NULL);\n";
}

}  // namespace bowlful::server
