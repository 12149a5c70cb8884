#!/usr/bin/python3
"""Validates a JSON file against a JSON Schema: validate_json.py SCHEMA FILE.

Prints "valid", or each problem on a line of its own and exits with status 1;
status 77 when the validator is not installed."""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed")
    sys.exit(77)

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
with open(sys.argv[2], encoding="utf-8") as f:
    document = json.load(f)
jsonschema.Draft7Validator.check_schema(schema)
problems = list(jsonschema.Draft7Validator(schema).iter_errors(document))
for problem in problems:
    print("/".join(str(p) for p in problem.absolute_path), problem.message)
if problems:
    sys.exit(1)
print("valid")
