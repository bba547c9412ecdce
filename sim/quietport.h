#pragma once

#include "serialbackend.h"

namespace vexo {

// One port that opens, takes every byte written and never answers; tests and benchmarks
// derive from it to script what arrives.
class QuietPort : public SerialBackend {
public:
    std::vector<std::string> listPorts() override { return {"quiet"}; }
    Port getPortByName(const std::string&) override { return 1; }
    std::optional<std::string> getPortUsbProduct(Port) override { return std::nullopt; }
    std::optional<std::string> getPortUsbSerial(Port) const override { return std::nullopt; }
    int open(Port) override { return 0; }
    std::string lastErrorMessage() override { return {}; }
    int flush(Port) override { return 0; }
    Config newConfig() override { return 1; }
    int getConfig(Port, Config) override { return 0; }
    int setConfigFlowcontrolNone(Config) override { return 0; }
    int setConfig(Port, Config) override { return 0; }
    void freeConfig(Config) override {}
    int close(Port) override { return 0; }
    int blockingWrite(Port, std::span<const std::uint8_t> bytes, unsigned) override {
        return static_cast<int>(bytes.size());
    }
    int nonblockingWrite(Port, std::span<const std::uint8_t> bytes) override {
        return static_cast<int>(bytes.size());
    }
    int inputWaiting(Port) override { return 0; }
    int blockingRead(Port, std::span<std::uint8_t>, unsigned) override { return 0; }
};

} // namespace vexo
