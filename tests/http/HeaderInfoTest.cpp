#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "base/Exception.h"
#include "http/Authentication.h"
#include "http/HTTPHeaderInfo.h"

namespace qp::http {
namespace {

class HeaderInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_F(HeaderInfoTest, ResponseFramingFieldsFromContentLength) {
  struct Row {
    const char* name;
    std::string value;  // "" = no header
    bool has;
    int64_t length;
  };
  const Row rows[] = {
      {"absent", "", false, 0},
      {"plain", "1234", true, 1234},
      {"zero", "0", true, 0},
      {"not a number", "abc", true, 0},
      {"negative means no length", "-5", false, 0},
      {"beyond 64 bits saturates", "99999999999999999999999", true,
       std::numeric_limits<int64_t>::max()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TResponseHeaderInfo response;
    if (!r.value.empty()) response.RawHeaders().Add("Content-Length: " + r.value);
    response.ParseRawHeaders();
    EXPECT_EQ(response.HasContentLength, r.has);
    EXPECT_EQ(response.ContentLength, r.length);
  }
}

TEST_F(HeaderInfoTest, ResponseParsesRangeChallengesAndEntityFields) {
  TResponseHeaderInfo response;
  response.RawHeaders().SetText(
      "Content-Range: bytes 10-20/100\r\n"
      "WWW-Authenticate: Basic realm=\"news\"\r\n"
      "Location: /elsewhere\r\n"
      "www-authenticate: Digest realm=\"x\"\r\n"
      "Proxy-Authenticate: Basic realm=\"proxy\"\r\n"
      "Proxy-connection: close\r\n"
      "Content-Type: text/xml\r\n"
      "Date: Sun, 05 Jan 2003 14:03:07 GMT\r\n");
  response.ParseRawHeaders();
  EXPECT_EQ(response.ContentRangeStart, 10);
  EXPECT_EQ(response.ContentRangeEnd, 20);
  EXPECT_EQ(response.WWWAuthenticate, (TStringList{"Basic realm=\"news\"", "Digest realm=\"x\""}));
  EXPECT_EQ(response.ProxyAuthenticate, (TStringList{"Basic realm=\"proxy\""}));
  EXPECT_EQ(response.Location, "/elsewhere");
  EXPECT_EQ(response.ProxyConnection, "close");
  EXPECT_EQ(response.ContentType, "text/xml");
  EXPECT_DOUBLE_EQ(response.Date, EncodeDate(2003, 1, 5) + EncodeTime(14, 3, 7, 0));
}

TEST_F(HeaderInfoTest, ContentRangeThatIsNoNumberFails) {
  TResponseHeaderInfo response;
  response.RawHeaders().Add("Content-Range: bytes x-20/100");
  try {
    response.ParseRawHeaders();
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
  }
}

TEST_F(HeaderInfoTest, RequestHeadLinesInOrderAndOnlyWhenSet) {
  TRequestHeaderInfo request;
  request.Host = "h";
  request.Referer = "http://r/";
  request.AcceptLanguage = "de";
  request.ContentType = "text/plain";
  request.ContentLength = 12;
  request.ContentRangeStart = 100;
  request.BuildRawHeaders();
  EXPECT_EQ(request.RawHeaders(),
            (TStringList{"Content-Type: text/plain", "Content-Length: 12", "Host: h",
                         "Accept: text/html, */*", "Accept-Language: de", "Referer: http://r/",
                         "User-Agent: Mozilla/3.0 (compatible; Quillpost)", "Range: bytes=100-"}));
  request.ContentRangeEnd = 199;
  request.BuildRawHeaders();
  EXPECT_EQ(request.RawHeaders().ValueOf("Range"), "bytes=100-199");
}

TEST_F(HeaderInfoTest, BasicAuthenticationWritesAuthorization) {
  TRequestHeaderInfo request;
  request.BasicAuthentication = true;
  request.Username = "Aladdin";
  request.Password = "open sesame";
  request.ProxyParams.BasicAuthentication = true;
  request.ProxyParams.ProxyUsername = "p";
  request.ProxyParams.ProxyPassword = "q";
  request.BuildRawHeaders();
  EXPECT_EQ(request.RawHeaders().ValueOf("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(request.RawHeaders().ValueOf("Proxy-Authorization"), "Basic cDpx");
  ASSERT_NE(request.ActiveAuthentication(), nullptr);
}

TEST_F(HeaderInfoTest, LongRequestLinesAreNotFolded) {
  TRequestHeaderInfo request;
  request.UserAgent = std::string(3000, 'x') + " " + std::string(10, 'y');
  request.BuildRawHeaders();
  EXPECT_EQ(request.RawHeaders().Count(), 2);
  EXPECT_EQ(request.RawHeaders()[1], "User-Agent: " + request.UserAgent);
}

TEST(Base64, EncodesEveryPaddingCase) {
  struct Row {
    std::string bytes, want;
  };
  const Row rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {":", "Og=="},
      {"\xFF\xFE\xFD", "//79"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bytes);
    EXPECT_EQ(EncodeBase64(r.bytes), r.want);
  }
}

TEST(BasicAuthentication, StepsWithAndWithoutCredentials) {
  struct Row {
    const char* name;
    std::string user, password;
    std::vector<TAuthStep> steps;
    int stepCount;
  };
  const Row rows[] = {
      {"credentials known: send at once, ask when they failed",
       "u",
       "p",
       {TAuthStep::DoRequest, TAuthStep::AskTheProgram, TAuthStep::DoRequest},
       2},
      {"no password: ask once, then send",
       "u",
       "",
       {TAuthStep::AskTheProgram, TAuthStep::DoRequest, TAuthStep::DoRequest},
       2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TBasicAuthentication basic;
    basic.Username = r.user;
    basic.Password = r.password;
    basic.ChallengeLines.Add("Digest realm=\"other\"");
    basic.ChallengeLines.Add("Basic realm=\"Quillpost news\"");
    for (TAuthStep step : r.steps) EXPECT_EQ(basic.NextStep(), step);
    EXPECT_EQ(basic.StepCount(), r.stepCount);
    EXPECT_EQ(basic.Realm, "Quillpost news");
  }
}

}  // namespace
}  // namespace qp::http
