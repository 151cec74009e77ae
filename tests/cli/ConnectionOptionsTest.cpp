#include <gtest/gtest.h>

#include <sstream>

#include "base/Exception.h"
#include "cli/ConnectionOptions.h"
#include "cli/FetchCommand.h"
#include "cli/NewsCommand.h"
#include "support/NewsServer.h"
#include "support/SocksScript.h"
#include "support/TLSPeer.h"
#include "support/TempDir.h"

namespace qp::cli {
namespace {

using test::LoopbackServer;
using test::PeerSession;

TEST(ConnectionOptions, LeadingOptionsAreTakenOffTheCommandLine) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> rest;  // the command and its arguments
    std::string proxy;              // version host:port user/password, or the failure
  };
  const Row rows[] = {
      {"none", {"news", "h", "groups"}, {"news", "h", "groups"}, "none :0 /"},
      {"socks5 with login",
       {"--socks", "socks5://joe:pa%40ss@proxy.lan:1081", "fetch", "u"},
       {"fetch", "u"},
       "SOCKS 5 proxy.lan:1081 joe/pa@ss"},
      {"socks4 user id, default port",
       {"--socks", "SOCKS4://id@10.0.0.1/", "news"},
       {"news"},
       "SOCKS 4 10.0.0.1:1080 id/"},
      {"socks4a",
       {"--socks", "socks4a://proxy:9050", "feed", "--file", "x"},
       {"feed", "--file", "x"},
       "SOCKS 4A proxy:9050 /"},
      {"options after the command stay",
       {"news", "--socks", "socks5://p:1"},
       {"news", "--socks", "socks5://p:1"},
       "none :0 /"},
      {"unknown scheme",
       {"--socks", "http://proxy:80", "news"},
       {},
       "--socks takes socks4://, socks4a:// or socks5:// followed by HOST:PORT, not "
       "'http://proxy:80'"},
      {"port out of range",
       {"--socks", "socks5://proxy:65536", "news"},
       {},
       "--socks: the proxy port must be from 1 to 65535, not '65536'"},
      {"no host",
       {"--socks", "socks5://:1080", "news"},
       {},
       "--socks: 'socks5://:1080' names no proxy host"},
      {"no value", {"--socks"}, {}, "--socks needs a value"},
      {"unknown option", {"--proxy", "x", "news"}, {}, "unknown option --proxy before the command"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> args = r.args;
    try {
      const TConnectionOptions o = TakeConnectionOptions(args);
      const char* version =
          o.SocksVersion == net::svNoSocks ? "none" : net::TSocksInfo::VersionName(o.SocksVersion);
      EXPECT_EQ(std::string(version) + " " + o.SocksHost + ":" + std::to_string(o.SocksPort) + " " +
                    o.SocksUser + "/" + o.SocksPassword,
                r.proxy);
      EXPECT_EQ(args, r.rest);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), r.proxy);
    }
  }
}

TEST(ConnectionOptions, NewsAndFetchGoThroughTheProxy) {
  std::string newsTarget, fetchTarget;
  LoopbackServer newsProxy(test::Socks5Granting(
      newsTarget, test::NewsServer({{"List", "215 list\r\nalt.socks 2 1 y\r\n.\r\n"}})));
  TConnectionOptions options;
  ParseSocksURL("socks5://127.0.0.1:" + std::to_string(newsProxy.Port()), options);
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunNewsCommand({"news.example:1119", "groups"}, in, out, err, options), 0)
      << err.str();
  EXPECT_EQ(out.str(), "{\"name\":\"alt.socks\",\"high\":2,\"low\":1,\"status\":\"y\"}\n");
  newsProxy.Join();
  EXPECT_EQ(newsTarget, "news.example:1119");

  LoopbackServer fetchProxy(test::Socks5Granting(fetchTarget, [](PeerSession& s) {
    while (!s.ReadLine().empty()) {
    }
    s.Send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nrss");
    s.Close();
  }));
  ParseSocksURL("socks5://127.0.0.1:" + std::to_string(fetchProxy.Port()), options);
  std::ostringstream body, fetchErr;
  EXPECT_EQ(RunFetchCommand({"http://feeds.example/rss"}, body, fetchErr, options), 0)
      << fetchErr.str();
  EXPECT_EQ(body.str(), "rss");
  fetchProxy.Join();
  EXPECT_EQ(fetchTarget, "feeds.example:80");
}

class SecureCommandTest : public ::testing::Test {
 protected:
  SecureCommandTest() : PKI(Dir.Path()), Certificate(PKI.Issue("server", "DNS:localhost")) {
    std::vector<std::string> args = {"--ca-file", PKI.CAFile(), "news"};
    Options = TakeConnectionOptions(args);
  }
  test::TempDir Dir;
  test::TestPKI PKI;
  test::CertificateFiles Certificate;
  TConnectionOptions Options;
};

TEST_F(SecureCommandTest, CAFileMustBeReadable) {
  EXPECT_EQ(Options.CAFile, PKI.CAFile());
  std::vector<std::string> args = {"--ca-file", Dir.File("none.pem"), "news"};
  try {
    TakeConnectionOptions(args);
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "--ca-file: cannot read '" + Dir.File("none.pem") + "'");
  }
}

TEST_F(SecureCommandTest, NewsOverNntps) {
  LoopbackServer server(test::NewsServer({{"List", "215 list\r\nalt.tls 5 1 y\r\n.\r\n"}}));
  test::TLSFront front(Certificate, server.Port());
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunNewsCommand({"nntps://localhost:" + std::to_string(front.Port()), "groups"}, in,
                           out, err, Options),
            0)
      << err.str();
  EXPECT_EQ(out.str(), "{\"name\":\"alt.tls\",\"high\":5,\"low\":1,\"status\":\"y\"}\n");

  // Without the CA the server's certificate is not trusted, and the message says why.
  test::TLSFront untrusted(Certificate, server.Port());
  std::ostringstream none, failure;
  EXPECT_EQ(RunNewsCommand({"nntps://localhost:" + std::to_string(untrusted.Port()), "groups"},
                           in, none, failure),
            1);
  EXPECT_EQ(failure.str(),
            "quillpost-cli: TLS: certificate verify failed for localhost: unable to get local "
            "issuer certificate\n");
}

TEST_F(SecureCommandTest, FetchFollowsAMoveToHttps) {
  LoopbackServer secure([](PeerSession& s) {
    while (!s.ReadLine().empty()) {
    }
    s.Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n<rss/>");
    s.Close();
  });
  test::TLSFront front(Certificate, secure.Port());
  const std::string target = "https://localhost:" + std::to_string(front.Port()) + "/rss";
  LoopbackServer old([&target](PeerSession& s) {
    while (!s.ReadLine().empty()) {
    }
    s.Send("HTTP/1.1 301 Moved\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n");
    s.WaitClosed();
  });
  std::ostringstream out, err;
  EXPECT_EQ(RunFetchCommand({"http://127.0.0.1:" + std::to_string(old.Port()) + "/rss"}, out, err,
                            Options),
            0);
  EXPECT_EQ(out.str(), "<rss/>");
  EXPECT_EQ(err.str(), "quillpost-cli: Moved to " + target + "\n");
}

}  // namespace
}  // namespace qp::cli
