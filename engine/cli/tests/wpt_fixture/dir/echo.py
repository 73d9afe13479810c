def main(request, response):
    response.headers.set("Content-Type", "text/plain")
    return "got " + request.GET.first("x") + " from " + request.headers.get("host", "nowhere").split(":")[0]
