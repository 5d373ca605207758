#!/usr/bin/env python3
"""Validates every JSON file of generated Power BI projects against the schema its $schema names.

usage: check_pbip_schemas.py SAMPLE_TOOL OUTPUT_FOLDER SCHEMA_FOLDER

Runs the sample tool to write the projects, then checks each JSON file (.json, .pbip, .platform,
.pbism, .pbir) with python3-jsonschema. Schemas are resolved from SCHEMA_FOLDER by their $id (no
network); a $schema outside that set, a JSON file without $schema outside the report's resources,
or a file of an unexpected kind fails the check.
"""
import json
import pathlib
import subprocess
import sys

import jsonschema

BASE = "https://developer.microsoft.com/json-schemas/fabric/"
JSON_SUFFIXES = {".json", ".pbip", ".platform", ".pbism", ".pbir"}
OTHER_SUFFIXES = {".tmdl", ".png", ".gitignore"}


def load_schemas(folder):
    schemas = {}
    for path in folder.rglob("schema.json"):
        schema = json.loads(path.read_text(encoding="utf-8"))
        schemas[schema.get("$id", BASE + path.relative_to(folder / "fabric").as_posix())] = schema
    return schemas


def make_validator(schemas, uri):
    schema = schemas[uri]
    cls = jsonschema.validators.validator_for(schema)
    try:
        from referencing import Registry, Resource
        from referencing.jsonschema import DRAFT7

        def retrieve_nothing(missing):
            raise LookupError("no network: " + missing)

        registry = Registry(retrieve=retrieve_nothing).with_resources(
            (key, Resource.from_contents(value, default_specification=DRAFT7)) for key, value in schemas.items()
        )
        return cls(schema, registry=registry)
    except ImportError:
        resolver = jsonschema.RefResolver(base_uri=uri, referrer=schema, store=dict(schemas))
        return cls(schema, resolver=resolver)


def main():
    tool, out, schema_folder = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    subprocess.run([tool, str(out)], check=True, stdout=subprocess.DEVNULL)
    schemas = load_schemas(schema_folder)
    validators = {}
    problems = []
    checked = 0
    for path in sorted(p for p in out.rglob("*") if p.is_file()):
        rel = path.relative_to(out).as_posix()
        if rel.startswith("data/"):
            continue
        suffix = path.name if path.name.startswith(".") else path.suffix
        if suffix in OTHER_SUFFIXES:
            continue
        if suffix not in JSON_SUFFIXES:
            problems.append(f"{rel}: a file of an unexpected kind")
            continue
        raw = path.read_bytes()
        if raw.startswith(b"\xef\xbb\xbf") or b"\r" in raw:
            problems.append(f"{rel}: a byte-order mark or a carriage return")
        try:
            doc = json.loads(raw.decode("utf-8"))
        except ValueError as error:
            problems.append(f"{rel}: not JSON: {error}")
            continue
        uri = doc.get("$schema") if isinstance(doc, dict) else None
        if uri is None:
            if "/StaticResources/" in "/" + rel:
                continue  # theme files carry no $schema
            problems.append(f"{rel}: no $schema")
            continue
        if uri not in schemas:
            problems.append(f"{rel}: unknown $schema {uri}")
            continue
        if uri not in validators:
            validators[uri] = make_validator(schemas, uri)
        for error in sorted(validators[uri].iter_errors(doc), key=lambda e: list(e.absolute_path)):
            location = "/".join(str(p) for p in error.absolute_path)
            problems.append(f"{rel}: at /{location}: {error.message[:300]}")
        checked += 1
    for problem in problems:
        print(problem)
    print(f"{checked} JSON files checked against {len(validators)} schemas, {len(problems)} problems")
    if checked == 0:
        print("no JSON file was checked")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
