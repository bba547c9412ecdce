#include "adjustment.h"

#include "layout.h"
#include "loops.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace vexo::cave {
namespace {

// Keeps a weight finite where a σ was set to zero.
constexpr double kLeastVariance = 1e-10;

struct UnionFind {
    std::vector<std::size_t> parent;
    explicit UnionFind(std::size_t n)
        : parent(n) {
        std::iota(parent.begin(), parent.end(), 0);
    }
    std::size_t find(std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

struct Weight {
    double ee, en, nn;
};

Weight inverse(HorizontalCovariance c) {
    c.ee = std::max(c.ee, kLeastVariance);
    c.nn = std::max(c.nn, kLeastVariance);
    const double det = std::max(c.ee * c.nn - c.en * c.en, kLeastVariance * kLeastVariance);
    return {c.nn / det, -c.en / det, c.ee / det};
}

} // namespace

Adjustment adjust(const Network& network, const ErrorModel& model) {
    const std::size_t n = network.stations.size();
    const auto indexOf = stationIndex(network);
    const auto station = [&](const std::string& name) {
        const auto it = indexOf.find(name);
        if (it == indexOf.end())
            throw std::invalid_argument("unknown station " + name);
        return it->second;
    };

    // Tied stations are one place; places joined by legs are one piece.
    // A leg of no length (the instrument's closing shot) ends where it starts: one place too.
    UnionFind places(n);
    for (const Tie& tie : network.ties)
        places.join(station(tie.a), station(tie.b));
    for (const NetworkLeg& leg : network.legs)
        if (leg.tape == 0.0)
            places.join(station(leg.from), station(leg.to));
    UnionFind pieces(n);
    for (std::size_t i = 0; i < n; ++i)
        pieces.join(i, places.find(i));
    std::vector<std::size_t> legFrom(network.legs.size()), legTo(network.legs.size());
    for (std::size_t l = 0; l < network.legs.size(); ++l) {
        legFrom[l] = places.find(station(network.legs[l].from));
        legTo[l] = places.find(station(network.legs[l].to));
        pieces.join(legFrom[l], legTo[l]);
    }

    // Anchored places are held; every other place gets two unknowns, east and north.
    std::vector<bool> fixed(n, false), anchoredPiece(n, false);
    std::vector<Position> at(n);
    for (const Anchor& anchor : network.anchors) {
        const std::size_t p = places.find(station(anchor.station));
        fixed[p] = true;
        at[p] = anchor.at;
        anchoredPiece[pieces.find(p)] = true;
    }
    std::vector<std::ptrdiff_t> unknown(n, -1);
    std::ptrdiff_t unknowns = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!anchoredPiece[pieces.find(i)])
            throw std::invalid_argument("no anchor in the piece of " + network.stations[i]);
        if (places.find(i) == i && !fixed[i]) {
            unknown[i] = unknowns;
            unknowns += 2;
        }
    }

    // Normal equations of the legs' observation equations: to − from = displacement.
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(network.legs.size() * 12);
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(unknowns);
    const auto addBlock = [&](std::ptrdiff_t r, std::ptrdiff_t c, const Weight& w, double sign) {
        entries.emplace_back(r, c, sign * w.ee);
        entries.emplace_back(r, c + 1, sign * w.en);
        entries.emplace_back(r + 1, c, sign * w.en);
        entries.emplace_back(r + 1, c + 1, sign * w.nn);
    };
    const auto addRhs = [&](std::ptrdiff_t r, const Weight& w, double east, double north) {
        rhs[r] += w.ee * east + w.en * north;
        rhs[r + 1] += w.en * east + w.nn * north;
    };
    for (std::size_t l = 0; l < network.legs.size(); ++l) {
        const std::size_t p = legFrom[l];
        const std::size_t q = legTo[l];
        if (p == q)
            continue;
        const NetworkLeg& leg = network.legs[l];
        const Weight w = inverse(horizontalCovariance(leg, model));
        const Position d = displacement(leg);
        const std::ptrdiff_t up = unknown[p];
        const std::ptrdiff_t uq = unknown[q];
        if (uq >= 0) {
            addBlock(uq, uq, w, 1.0);
            addRhs(uq, w, d.east + (up < 0 ? at[p].east : 0.0),
                   d.north + (up < 0 ? at[p].north : 0.0));
        }
        if (up >= 0) {
            addBlock(up, up, w, 1.0);
            addRhs(up, w, -d.east + (uq < 0 ? at[q].east : 0.0),
                   -d.north + (uq < 0 ? at[q].north : 0.0));
        }
        if (up >= 0 && uq >= 0) {
            addBlock(up, uq, w, -1.0);
            addBlock(uq, up, w, -1.0);
        }
    }
    if (unknowns > 0) {
        Eigen::SparseMatrix<double> normal(unknowns, unknowns);
        normal.setFromTriplets(entries.begin(), entries.end());
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver(normal);
        if (solver.info() != Eigen::Success)
            throw std::runtime_error("the network's adjustment could not be solved");
        const Eigen::VectorXd x = solver.solve(rhs);
        for (std::size_t i = 0; i < n; ++i)
            if (unknown[i] >= 0) {
                at[i].east = x[unknown[i]];
                at[i].north = x[unknown[i] + 1];
            }
    }

    // Depths: the mean of the gauges' readings of the place's stations that have legs.
    const std::vector<double> gauge = gaugeDepths(network);
    std::vector<bool> read(n, false);
    for (std::size_t l = 0; l < network.legs.size(); ++l)
        read[station(network.legs[l].from)] = read[station(network.legs[l].to)] = true;
    std::vector<double> depthSum(n, 0.0);
    std::vector<int> readings(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (read[i]) {
            depthSum[places.find(i)] += gauge[i];
            ++readings[places.find(i)];
        }
    for (std::size_t i = 0; i < n; ++i)
        if (readings[i] > 0)
            at[i].depth = depthSum[i] / readings[i];

    Adjustment out;
    out.positions.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.positions.push_back(at[places.find(i)]);
    out.legCorrections.reserve(network.legs.size());
    for (std::size_t l = 0; l < network.legs.size(); ++l) {
        const Position d = displacement(network.legs[l]);
        const Position& p = at[legFrom[l]];
        const Position& q = at[legTo[l]];
        out.legCorrections.push_back(
            std::hypot(q.east - p.east - d.east, q.north - p.north - d.north));
    }
    return out;
}

} // namespace vexo::cave
