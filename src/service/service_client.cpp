#include "service/service_client.h"

namespace railgrab {

ServiceClient::ServiceClient(ServiceSettings settings) : settings_(std::move(settings)) {
    // Loaded before the client is handed to any thread; only read from then on.
    LoadStations();
}

}  // namespace railgrab
