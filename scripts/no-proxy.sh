# The caller's proxy settings must not reach the programs under test: libcurl
# (under Wine too, which hands a program the Unix environment) and Python
# would send the tests' loopback requests through them. Sourced by the test
# command, scripts/wine-tests.sh and scripts/bench.sh.

# The names of the proxy variables set, in any case (http_proxy,
# HTTPS_PROXY, all_proxy, No_Proxy, ...), a line each.
vexa_proxy_variables() {
  local name
  for name in $(compgen -e); do
    case ${name,,} in
      http_proxy | https_proxy | all_proxy | no_proxy) echo "$name" ;;
    esac
  done
}

vexa_drop_proxy_variables() {
  local name
  for name in $(vexa_proxy_variables); do unset "$name"; done
}
