// Writes the answers the simulated service gives during a whole session into the fuzz seed
// folders, so the fuzzers start from the shapes the parsers really meet:
//   capture_fuzz_seeds <corpus folder>    (tests/fuzz/corpus)
// The session: login, passengers, the query view, a grab query, the whole order sequence, the
// unfinished order, plus a sold-out answer, a refused query, the busy answer of the query
// limit and answers to a client that is not logged in. Each distinct answer becomes one file
// "sim_<path>_<n>" in the folder of the parser that reads it.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "grab/order_context.h"
#include "grab/place_order.h"
#include "service/service_client.h"
#include "support/grab_scene.h"
#include "transport/web_request.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using railgrab::testing::GrabScene;
using railgrab::testing::GrabSceneOptions;
using railgrab::testing::RouteTrain;

// Which fuzz target reads the answers of a path (the last part of the path).
std::vector<std::string> TargetsOf(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name == "queryZ") return {"query_tickets", "grab_train"};
    if (name == "getPassengerDTOs") return {"passengers"};
    if (name == "getPassCodeNew" || name == "init") return {};  // a picture, a login page
    if (name == "checkOrderInfo") return {"order_page", "seat_choice"};
    if (name == "queryMyOrderNoComplete") {
        return {"order_page", "order_presence", "unfinished_order"};
    }
    return {"order_page"};
}

class SeedWriter {
  public:
    explicit SeedWriter(fs::path root) : root_(std::move(root)) {}

    void Add(const std::string& target, const std::string& name, const std::string& bytes) {
        if (bytes.empty() || !seen_[target].insert(bytes).second) return;
        const fs::path dir = root_ / target;
        fs::create_directories(dir);
        const fs::path file =
            dir / ("sim_" + name + "_" + std::to_string(++count_[target + "/" + name]));
        std::ofstream(file, std::ios::binary) << bytes;
        ++written_;
    }
    int Written() const { return written_; }

  private:
    fs::path root_;
    std::map<std::string, std::set<std::string>> seen_;
    std::map<std::string, int> count_;
    int written_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    try {
        GrabSceneOptions options;
        options.recordAnswers = true;
        options.proxyCount = 2;
        options.trains = {RouteTrain("G1", {{"二等座", 5}, {"一等座", 0}, {"商务座", 2}}),
                          RouteTrain("G123", {{"二等座", 0}}), RouteTrain("D5", {{"硬卧", 3}})};
        GrabScene scene(options);
        railgrab::ServiceClient& client = *scene.Client();

        std::vector<railgrab::PassengerRecord> passengers;
        client.LoadPassengers(passengers);
        std::string from = "VNP";
        std::string to = "AOH";
        std::vector<railgrab::TrainRecord> trains;
        client.QueryTickets(false, scene.TravelDate(), from, to, trains);
        client.QueryTickets(true, scene.TravelDate(), from, to, trains);
        std::string past = "2000-01-01";
        client.QueryTickets(false, past, from, to, trains);  // outside the sale window

        // The whole order sequence for G1.
        railgrab::OrderContext context = scene.SecondClassOrder(client, "G1");
        railgrab::PlaceOrder(client, context, {railgrab::testing::SceneDate(0), 2000ms});
        std::string unfinished;
        client.QueryUnfinishedOrders(unfinished);
        // A second order while the first is unpaid is refused along the way.
        railgrab::PlaceOrder(client, context, {railgrab::testing::SceneDate(0), 2000ms});

        // The query limit's busy answer, and a client that never logged in.
        scene.Sim().InjectFault("/otn/leftTicket/queryZ", {"busy", 0, "", 1});
        client.QueryTickets(false, scene.TravelDate(), from, to, trains);
        const auto stranger = std::make_unique<railgrab::ServiceClient>(client.Settings());
        stranger->LoadPassengers(passengers);
        stranger->CheckUser();
        stranger->QueryUnfinishedOrders(unfinished);

        SeedWriter writer(argv[1]);
        for (const railsim::Event& event : scene.Sim().Events()) {
            const std::string name = event.path.substr(event.path.rfind('/') + 1);
            for (const std::string& target : TargetsOf(event.path)) {
                // The grab parse reads the train code from the seed's first line, the order
                // lookup the order it looks for.
                const std::string prefix = target == "grab_train" ? "G1\n"
                                           : target == "order_presence"
                                               ? "G1|" + scene.TravelDate() + "|张三\n"
                                               : "";
                writer.Add(target, name, prefix + event.answer);
            }
        }
        // The proxy list comes from the provider, which keeps no event log.
        railgrab::WebRequestArgs args;
        args.url = scene.Sim().ProviderBase() + "/pull/getfreeip/";
        writer.Add("order_page", "proxy_list",
                   railgrab::WebRequest(args, client.Settings().transport));
        std::printf("%d seed files written under %s\n", writer.Written(), argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "capture failed: %s\n", e.what());
        return 1;
    }
}
