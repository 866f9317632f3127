# The mobile ads SDK's interface: ad objects, their notifications handed to the game thread.
list(APPEND ENGINE_SERVICE_SOURCES
  mobile_ads/mobile_ads.cpp
)
