#pragma once
// The pinned deals of tests/golden/deals.txt: "level <N>" or "daily <YYYY-MM-DD>", then the
// deal's fingerprint (core/Deal.h: dealFingerprint).

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bowlful::golden {

struct Deal {
    std::string kind;  // "level" or "daily"
    std::string key;   // the level number or the date
    std::string fingerprint;
};

inline std::vector<Deal> readDeals() {
    std::ifstream in(BOWLFUL_GOLDEN_DEALS);
    if (!in) throw std::runtime_error("cannot read " BOWLFUL_GOLDEN_DEALS);
    std::vector<Deal> deals;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Deal d;
        std::string hash, redeals;
        if (!(words >> d.kind >> d.key >> hash >> redeals)) throw std::runtime_error("bad golden line: " + line);
        d.fingerprint = hash + " " + redeals;
        deals.push_back(d);
    }
    return deals;
}

}  // namespace bowlful::golden
